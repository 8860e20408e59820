# Turns a binary file into a C++ source defining a byte array and its size.
# Run as a script: cmake -DINPUT=file -DOUTPUT=file.cpp -DHEADER=app/x.h
#                        -DARRAY=kName -DSIZE=kNameSize -P embed_file.cmake
foreach(required INPUT OUTPUT HEADER ARRAY SIZE)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "embed_file.cmake: ${required} is not set")
    endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
# Sixteen bytes per line keeps the generated file readable and diffs small.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line_of_bytes)
string(REGEX REPLACE "(${line_of_bytes})" "\\1\n    " bytes "${bytes}")

file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT}; do not edit.
#include \"${HEADER}\"

namespace velkor {

const unsigned char ${ARRAY}[] = {
    ${bytes}
};
const size_t ${SIZE} = ${byte_count};

} // namespace velkor
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
