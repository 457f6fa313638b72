# Run by CPack before it builds the package (CPACK_PRE_BUILD_SCRIPTS): strips
# the program and its parts in the staged files as Debian's dh_strip does,
# and puts their debug symbols, by build id, into haugh-dbgsym, a .ddeb
# beside the .deb, as Debian's own -dbgsym packages hold them.
#
# CPack's own CPACK_DEBIAN_DEBUGINFO_PACKAGE is not used: in CMake 3.25 it
# writes absolute paths of the build tree into the debug package's md5sums
# and gives it no copyright file, which lintian rejects, and it leaves the
# .comment sections in the stripped files.

set(staged ${CPACK_TEMPORARY_DIRECTORY})
set(tree ${CPACK_TOPLEVEL_DIRECTORY}/dbgsym)
set(name ${CPACK_PACKAGE_NAME}-dbgsym)
file(REMOVE_RECURSE ${tree})
find_program(objcopy objcopy REQUIRED)
find_program(readelf readelf REQUIRED)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(failed)
    message(FATAL_ERROR "${ARGN} failed: ${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

set(build_ids)
set(sums)
file(GLOB_RECURSE files LIST_DIRECTORIES false ${staged}/*)
foreach(file IN LISTS files)
  if(IS_SYMLINK ${file})
    continue()
  endif()
  file(READ ${file} magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  run(${readelf} --notes ${file})
  if(NOT out MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    message(FATAL_ERROR "${file} has no build id")
  endif()
  list(APPEND build_ids ${CMAKE_MATCH_1}${CMAKE_MATCH_2})
  set(debug usr/lib/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug)
  get_filename_component(folder ${tree}/${debug} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  run(${objcopy} --only-keep-debug --compress-debug-sections ${file} ${tree}/${debug})
  file(CHMOD ${tree}/${debug} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(MD5 ${tree}/${debug} sum)
  string(APPEND sums "${sum}  ${debug}\n")
  # A program loses every symbol, a library those it is not linked by.
  if(file MATCHES "/bin/[^/]+$")
    set(strip --strip-all)
  else()
    set(strip --strip-unneeded)
  endif()
  run(${objcopy} --remove-section=.comment --remove-section=.note ${strip} ${file})
  run(${objcopy} --add-gnu-debuglink=${tree}/${debug} ${file})
endforeach()
if(NOT build_ids)
  message(FATAL_ERROR "no program found to strip in ${staged}")
endif()

# Its documents are those of the package it belongs to.
file(MAKE_DIRECTORY ${tree}/usr/share/doc ${tree}/DEBIAN)
file(CREATE_LINK ${CPACK_PACKAGE_NAME} ${tree}/usr/share/doc/${name} SYMBOLIC)
file(WRITE ${tree}/DEBIAN/md5sums "${sums}")

run(dpkg --print-architecture)
string(STRIP "${out}" architecture)
run(du -sk --apparent-size ${tree}/usr)
string(REGEX MATCH "^[0-9]+" size "${out}")
list(JOIN build_ids " " build_ids)
file(WRITE ${tree}/DEBIAN/control "Package: ${name}
Source: ${CPACK_PACKAGE_NAME}
Version: ${CPACK_PACKAGE_VERSION}
Auto-Built-Package: debug-symbols
Architecture: ${architecture}
Maintainer: ${CPACK_PACKAGE_CONTACT}
Installed-Size: ${size}
Depends: ${CPACK_PACKAGE_NAME} (= ${CPACK_PACKAGE_VERSION})
Section: debug
Priority: optional
Description: debug symbols for ${CPACK_PACKAGE_NAME}
Build-Ids: ${build_ids}
")
file(GLOB_RECURSE entries LIST_DIRECTORIES true ${tree}/*)
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY ${entry} AND NOT IS_SYMLINK ${entry})
    file(CHMOD ${entry} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                    WORLD_READ WORLD_EXECUTE)
  elseif(NOT IS_SYMLINK ${entry})
    file(CHMOD ${entry} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endforeach()
set(ddeb ${CPACK_PACKAGE_DIRECTORY}/${name}_${CPACK_PACKAGE_VERSION}_${architecture}.ddeb)
run(dpkg-deb --root-owner-group --build ${tree} ${ddeb})
