// The credits scroller over the closing scene.
#pragma once

void Credits_run();
