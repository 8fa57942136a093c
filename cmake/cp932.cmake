# Code page 932 as this machine's glibc iconv gives it: its decoding tables as a
# C++ source and the characters they hold, written at build time by a program
# built for this machine (KESTRAVON_CP932_TABLE, KESTRAVON_CP932_CHARACTERS, made
# by the target kestravon_cp932, on which a target of another folder that uses
# them depends), and kestravon_cp932_face, the Japanese face cut down to those
# characters; kestravon_text_face, the same face cut down to the characters of a
# text.
set(cp932_dir ${CMAKE_BINARY_DIR}/cp932)
set(cp932_platform ${PROJECT_SOURCE_DIR}/platform)
file(MAKE_DIRECTORY ${cp932_dir})

find_program(KESTRAVON_HOST_CXX NAMES c++ g++ REQUIRED)
set(table_gen ${cp932_dir}/cp932_table_gen)
add_custom_command(OUTPUT ${table_gen}
  COMMAND ${KESTRAVON_HOST_CXX} -std=c++20 -O1 -I${cp932_platform}/text
    ${cp932_platform}/text/iconv/cp932_table_gen.cpp ${cp932_platform}/text/iconv/cp932_tables.cpp -o ${table_gen}
  DEPENDS ${cp932_platform}/text/iconv/cp932_table_gen.cpp ${cp932_platform}/text/iconv/cp932_tables.cpp
    ${cp932_platform}/text/cp932_tables.h ${cp932_platform}/text/cp932.h
  VERBATIM)
set(KESTRAVON_CP932_TABLE ${cp932_dir}/cp932_table.cpp)
set(KESTRAVON_CP932_CHARACTERS ${cp932_dir}/cp932_characters.txt)
add_custom_command(OUTPUT ${KESTRAVON_CP932_TABLE}
  COMMAND ${table_gen} source ${KESTRAVON_CP932_TABLE} DEPENDS ${table_gen} VERBATIM)
add_custom_command(OUTPUT ${KESTRAVON_CP932_CHARACTERS}
  COMMAND ${table_gen} characters ${KESTRAVON_CP932_CHARACTERS} DEPENDS ${table_gen} VERBATIM)
add_custom_target(kestravon_cp932 DEPENDS ${KESTRAVON_CP932_TABLE} ${KESTRAVON_CP932_CHARACTERS})

# kestravon_cp932_face(TARGET OUTPUT): a target that writes the face fontconfig gives
# the game's texts, cut down to the characters of code page 932, outlines and
# hints as they are. Without the face or the subsetter the rule fails, saying
# which package brings it.
function(kestravon_cp932_face target output)
  kestravon_cut_face(${target} ${output} --unicodes-file=${KESTRAVON_CP932_CHARACTERS} ${KESTRAVON_CP932_CHARACTERS})
  add_dependencies(${target} kestravon_cp932)
endfunction()

# kestravon_text_face(TARGET OUTPUT TEXT): the same face cut down to the
# characters of the UTF-8 file TEXT.
function(kestravon_text_face target output text)
  kestravon_cut_face(${target} ${output} --text-file=${text} ${text})
endfunction()

# The face cut down to the characters pyftsubset's option names, from a file
# the rule depends on.
function(kestravon_cut_face target output option characters)
  find_program(KESTRAVON_PYFTSUBSET pyftsubset)
  find_program(KESTRAVON_FC_MATCH fc-match)
  set(face_family "")
  if(KESTRAVON_FC_MATCH)
    execute_process(
      COMMAND ${KESTRAVON_FC_MATCH} -f "%{family[0]}\n%{file}\n%{index}" "Noto Sans CJK JP:bold:lang=ja:outline=true"
      OUTPUT_VARIABLE face RESULT_VARIABLE matched)
    string(REPLACE "\n" ";" face "${face}")
    if(matched EQUAL 0)
      list(GET face 0 face_family)
    endif()
  endif()
  if(NOT face_family STREQUAL "Noto Sans CJK JP")
    set(lacking "No Noto Sans CJK JP face to cut ${output} from: install fonts-noto-cjk.")
  elseif(NOT KESTRAVON_PYFTSUBSET)
    set(lacking "No pyftsubset to cut ${output} with: install fonttools.")
  endif()
  add_custom_target(${target} DEPENDS ${output})
  if(lacking)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E echo "${lacking}" COMMAND false VERBATIM)
    return()
  endif()
  list(GET face 1 face_file)
  list(GET face 2 face_index)
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${KESTRAVON_PYFTSUBSET} ${face_file} --font-number=${face_index}
      ${option} --notdef-outline --output-file=${output}
    DEPENDS ${characters} ${face_file}
    VERBATIM)
endfunction()
