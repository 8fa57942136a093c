# The web backend and its page: the program built with emscripten, the page
# that shows it, the pictures and the Japanese face, all in page/ of the build.
# Included by platform/CMakeLists.txt.
set(page ${CMAKE_BINARY_DIR}/page)
set(platform ${CMAKE_CURRENT_SOURCE_DIR})
set(web ${CMAKE_CURRENT_LIST_DIR})
set(generated ${CMAKE_CURRENT_BINARY_DIR}/web)

find_program(KESTRAVON_HOST_CXX NAMES c++ g++ REQUIRED)
find_program(KESTRAVON_PYFTSUBSET pyftsubset REQUIRED)
find_program(KESTRAVON_FC_MATCH fc-match REQUIRED)

# Code page 932's tables as this machine's glibc iconv gives them, written by a
# program built for this machine, and the characters they hold.
set(table_gen ${generated}/cp932_table_gen)
add_custom_command(OUTPUT ${table_gen}
  COMMAND ${KESTRAVON_HOST_CXX} -std=c++20 -O1 -I${platform}/gdi
    ${web}/cp932_table_gen.cpp ${platform}/iconv/cp932_tables.cpp -o ${table_gen}
  DEPENDS ${web}/cp932_table_gen.cpp ${platform}/iconv/cp932_tables.cpp ${platform}/gdi/cp932_tables.h
    ${platform}/gdi/cp932.h
  VERBATIM)
add_custom_command(OUTPUT ${generated}/cp932_table.cpp
  COMMAND ${table_gen} source ${generated}/cp932_table.cpp DEPENDS ${table_gen} VERBATIM)
add_custom_command(OUTPUT ${generated}/cp932_characters.txt
  COMMAND ${table_gen} characters ${generated}/cp932_characters.txt DEPENDS ${table_gen} VERBATIM)

file(MAKE_DIRECTORY ${generated})
kestravon_layer(kestravon_layer_web backend/web
  backend/web/backend_web.cpp backend/web/face_table.cpp backend/web/maths.cpp backend/web/page_icon.cpp
  ${generated}/cp932_table.cpp)
target_link_options(kestravon_layer_web INTERFACE
  --pre-js ${web}/page_keys.js --js-library ${web}/backend_web.js
  -sASYNCIFY -sASYNCIFY_IMPORTS=kestravon_wait
  -sALLOW_MEMORY_GROWTH -sEXIT_RUNTIME -sFORCE_FILESYSTEM -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency)
set_property(TARGET kestravon_layer_web APPEND PROPERTY INTERFACE_LINK_DEPENDS
  ${web}/page_keys.js ${web}/backend_web.js)

# The face the desktop's fontconfig gives the game's texts, cut down to the
# characters of code page 932, outlines and hints as they are.
execute_process(
  COMMAND ${KESTRAVON_FC_MATCH} -f "%{family[0]}\n%{file}\n%{index}" "Noto Sans CJK JP:bold:lang=ja:outline=true"
  OUTPUT_VARIABLE face RESULT_VARIABLE matched)
string(REPLACE "\n" ";" face "${face}")
list(GET face 0 face_family)
if(NOT matched EQUAL 0 OR NOT face_family STREQUAL "Noto Sans CJK JP")
  message(FATAL_ERROR "No Noto Sans CJK JP face to cut the page's face from: install fonts-noto-cjk.")
endif()
list(GET face 1 face_file)
list(GET face 2 face_index)
add_custom_command(OUTPUT ${page}/NotoSansCJKjp-Bold.otf
  COMMAND ${KESTRAVON_PYFTSUBSET} ${face_file} --font-number=${face_index}
    --unicodes-file=${generated}/cp932_characters.txt --notdef-outline
    --output-file=${page}/NotoSansCJKjp-Bold.otf
  DEPENDS ${generated}/cp932_characters.txt ${face_file}
  VERBATIM)

# The page's files beside the program; page.js names the files it fetches.
foreach(picture ${KESTRAVON_PICTURES})
  get_filename_component(name ${picture} NAME)
  list(APPEND picture_names "'${name}'")
endforeach()
list(JOIN picture_names ", " KESTRAVON_PAGE_PICTURES)
configure_file(${web}/page.js ${page}/page.js @ONLY)
configure_file(${web}/index.html ${page}/index.html COPYONLY)
set(copied)
foreach(picture ${KESTRAVON_PICTURES})
  get_filename_component(name ${picture} NAME)
  add_custom_command(OUTPUT ${page}/${name} COMMAND ${CMAKE_COMMAND} -E copy ${picture} ${page}/${name}
    DEPENDS ${picture} VERBATIM)
  list(APPEND copied ${page}/${name})
endforeach()
add_custom_target(kestravon_page ALL DEPENDS ${copied} ${page}/NotoSansCJKjp-Bold.otf)
