// The entry routine: the whole programme of the show, in one straight line.
#pragma once

int Demo_run(int argc, char **argv);
