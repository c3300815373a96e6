// Entry of Quarn 5.
#include <string>
#include <vector>

#include "quarn/run.h"

int main(int argc, char** argv) { return quarn::run(std::vector<std::string>(argv, argv + argc)); }
