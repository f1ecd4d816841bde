# The program's version is written once, in project() of the top CMakeLists.txt. This writes
# what carries it into a folder: Version.h for the resources and the tests, the manifest with its
# assembly version, and version.txt for the packaging scripts.
function(solvane_write_version Folder Version)
  string(REPLACE "." "," Numbers "${Version}")
  set(SOLVANE_VERSION "${Version}")
  configure_file(${CMAKE_SOURCE_DIR}/resources/Solvane.manifest.in ${Folder}/Solvane.manifest @ONLY)
  file(CONFIGURE OUTPUT ${Folder}/Version.h CONTENT
"#pragma once
#define SOLVANE_VERSION_NUMBERS ${Numbers}
#define SOLVANE_VERSION_TEXT \"${Version}\"
#define SOLVANE_MANIFEST \"${Folder}/Solvane.manifest\"
")
  file(CONFIGURE OUTPUT ${Folder}/version.txt CONTENT "${Version}\n")
endfunction()
