# Run at install time over the installed harness headers (DIR): every quoted
# include, written from the harness's or the host declarations' root in the
# source tree ("document/Document.h", "host/ResultCodes.h"), becomes one
# through the package's own folder (<sorvel-harness/document/Document.h>).
# The package then puts only include/ on a client's include path, and no
# bare name such as <Host.h> can meet another project's header.
#   cmake -DDIR=<prefix>/include/sorvel-harness -P InstalledHarnessIncludes.cmake
file(GLOB_RECURSE headers "${DIR}/*.h")
foreach(header IN LISTS headers)
  file(READ "${header}" text)
  string(REGEX REPLACE "#include \"([^\"]+)\"" "#include <sorvel-harness/\\1>" rewritten "${text}")
  if(NOT rewritten STREQUAL text)
    file(WRITE "${header}" "${rewritten}")
  endif()
endforeach()
