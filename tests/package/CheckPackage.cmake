# Builds the Debian package from the build tree and checks what a user's apt and software
# centre read from it: the description's lines, the copyright file, and no address in the
# metainfo that cannot work.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -P CheckPackage.cmake
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND cpack -G DEB -B ${WORK_DIR} WORKING_DIRECTORY ${BUILD_DIR}
                RESULT_VARIABLE built OUTPUT_QUIET ERROR_VARIABLE cpack_errors)
file(GLOB debs ${WORK_DIR}/*.deb)
if(NOT built EQUAL 0 OR NOT debs)
  message(FATAL_ERROR "cpack failed: ${cpack_errors}")
endif()
list(GET debs 0 deb)

set(faults "")
execute_process(COMMAND dpkg-deb -f ${deb} Description OUTPUT_VARIABLE description)
string(REPLACE "\n" ";" lines "${description}")
list(POP_FRONT lines) # the summary
foreach(line IN LISTS lines)
  if(line MATCHES "^  " OR (line AND NOT line MATCHES "^ "))
    list(APPEND faults "description line not indented by one space: '${line}'")
  endif()
endforeach()

execute_process(COMMAND dpkg-deb -c ${deb} OUTPUT_VARIABLE contents)
foreach(wanted ./usr/share/doc/quorvel/copyright ./usr/bin/quorvel-cli ./usr/lib/quorvel/quorvel-cli)
  string(FIND "${contents}" "${wanted}" at)
  if(at EQUAL -1)
    list(APPEND faults "the package has no ${wanted}")
  endif()
endforeach()

execute_process(COMMAND dpkg-deb --fsys-tarfile ${deb} COMMAND tar -xO ./usr/share/metainfo/io.quorvel.Quorvel.metainfo.xml
                OUTPUT_VARIABLE metainfo)
if(metainfo MATCHES "https?://[^<\"]*\\.invalid")
  list(APPEND faults "the metainfo points at ${CMAKE_MATCH_0}")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
if(faults)
  string(REPLACE ";" "\n" faults "${faults}")
  message(FATAL_ERROR "${faults}")
endif()
