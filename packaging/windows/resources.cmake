# The Windows build's resources: the program's icon, packed at build time from
# the icon art in packaging/icons/ that the Linux build installs as its menu
# icons, its manifest, and the version information of KESTRAVON.exe and
# fade_bc.dll from project(VERSION). Included by the top CMakeLists.txt, in
# whose folder the targets are, once both exist.
enable_language(RC)
find_program(KESTRAVON_ICOTOOL icotool REQUIRED)

set(icons ${PROJECT_SOURCE_DIR}/packaging/icons)
set(resources ${CMAKE_CURRENT_BINARY_DIR}/resources)
# Windows takes the size it shows from 16, 24, 32 and 48, stored as bitmaps,
# and 256, stored as PNG, the form it reads for that size.
set(small_icons ${icons}/kestravon-16.png ${icons}/kestravon-24.png ${icons}/kestravon-32.png ${icons}/kestravon-48.png)
add_custom_command(OUTPUT ${resources}/kestravon.ico
  COMMAND ${KESTRAVON_ICOTOOL} --create --output=${resources}/kestravon.ico ${small_icons} --raw=${icons}/kestravon-256.png
  DEPENDS ${small_icons} ${icons}/kestravon-256.png
  COMMENT "Packing the program's icon"
  VERBATIM)
configure_file(${CMAKE_CURRENT_LIST_DIR}/KESTRAVON.manifest.in ${resources}/KESTRAVON.manifest @ONLY)

# kestravon_resources TARGET DESCRIPTION: TARGET's resource script; a program's
# holds the icon and the manifest too.
function(kestravon_resources target rc_description)
  set(rc_name ${target})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL EXECUTABLE)
    set(rc_program 1)
    set(rc_file_name ${target}.exe)
    set(rc_file_type VFT_APP)
  else()
    set(rc_program 0)
    set(rc_file_name ${target}.dll)
    set(rc_file_type VFT_DLL)
  endif()
  set(rc_icon ${resources}/kestravon.ico)
  set(rc_manifest ${resources}/KESTRAVON.manifest)
  set(script ${resources}/${target}.rc)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/resources.rc.in ${script} @ONLY)
  target_sources(${target} PRIVATE ${script})
  if(rc_program)
    # The script names the icon and manifest without #include, so the build
    # learns of them here.
    target_sources(${target} PRIVATE ${rc_icon})
    set_source_files_properties(${script} PROPERTIES OBJECT_DEPENDS "${rc_icon};${rc_manifest}")
  endif()
endfunction()

kestravon_resources(KESTRAVON KESTRAVON)
kestravon_resources(fade_bc "KESTRAVON fade component")
