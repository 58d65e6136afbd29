// The greetings scene is not built yet: its steps do nothing.
#include "scenes.h"

void GreetingsScene_load() {}
void GreetingsScene_play() {}
void GreetingsScene_teardown() {}
