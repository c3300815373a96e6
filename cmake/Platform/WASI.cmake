# Minimal platform description for the wasm32-wasi target.
set(CMAKE_EXECUTABLE_SUFFIX ".wasm")
