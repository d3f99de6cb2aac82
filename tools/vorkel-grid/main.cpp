// vorkel-grid: builds the tile grid of an architecture description with the
// vorkel library and reports, checks and draws it (cli.cpp has it all).
#include "cli.h"

int main(int argc, char** argv) { return vorkel::inspector::tool_main(argc, argv); }
