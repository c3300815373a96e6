// Entry of Quarn 5.
#include <string>
#include <utility>
#include <vector>

#include "quarn/bodies.h"
#include "quarn/run.h"

// Starts the application with the default command bodies and returns the result of app_main to the
// system.
int main(int argc, char** argv) {
  quarn::StartOptions options;
  options.bodies = quarn::default_command_bodies();
  return quarn::app_main(std::vector<std::string>(argv, argv + argc), std::move(options));
}
