# Writes a text file as a C++ string constant: -DINPUT -DOUTPUT -DNAME.
file(READ "${INPUT}" CONTENT)
string(FIND "${CONTENT}" ")EMBED\"" CLASH)
if(NOT CLASH EQUAL -1)
  message(FATAL_ERROR "embed_text: ${INPUT} contains the raw-string delimiter")
endif()
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.\n#pragma once\ninline constexpr const char* ${NAME} = R\"EMBED(${CONTENT})EMBED\";\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
