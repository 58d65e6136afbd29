#!/bin/sh
# The house reads from the top: app/ (entry and part sequence) stands above
# everything and nothing includes it; sys/ is the ground floor and includes
# nothing of ours but itself. Prints every import that runs back up.
cd "${1:-.}" || exit 2
bad=$( (grep -rn '#include "app/' src --include='*.cpp' --include='*.h' | grep -v '^src/app/'
        grep -rn '#include "[a-z0-9_]*/' src/sys | grep -v '#include "sys/') )
if [ -n "$bad" ]; then
    echo "imports running back up:"
    echo "$bad"
    exit 1
fi
