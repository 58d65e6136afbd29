// What other generators need to know of "pizza.pcx": one round pizza on a
// checked cloth, and in the cloth's corners strips of colour for the
// chickens, each running from its shadow at the left to its light at the right.
#pragma once

constexpr float PIZZA_RADIUS = 112;  // texels from the middle to the crust's outer edge
enum PizzaStrip { PIZZA_WHITE, PIZZA_BROWN, PIZZA_RED, PIZZA_YELLOW, PIZZA_BLACK, PIZZA_STRIPS };
constexpr int PIZZA_STRIP_X = 4, PIZZA_STRIP_W = 64;  // first column and width of every strip
constexpr int PIZZA_STRIP_Y = 3, PIZZA_STRIP_H = 5;   // first row, and rows a strip (strips follow each other)
