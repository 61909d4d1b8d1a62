# cmake -DPALABRAS=<list> -DDESTINO=<folder> -DESPEAK=<program> -DSELLO=<stamp> -P GeneraVoz.cmake
# Synthesises one Spanish WAV file per word of the list into DESTINO. A word that fails is
# left out (the station then pauses silently for it); the build goes on.
file(STRINGS ${PALABRAS} lineas ENCODING UTF-8)
file(MAKE_DIRECTORY ${DESTINO})
foreach(l ${lineas})
  if(l MATCHES "^#" OR NOT l MATCHES "\t")
    continue()
  endif()
  string(REGEX REPLACE "\t.*" "" palabra "${l}")
  string(REGEX REPLACE "^[^\t]*\t" "" texto "${l}")
  execute_process(COMMAND ${ESPEAK} -v es -s 150 -w ${DESTINO}/${palabra}.wav "${texto}"
                  RESULT_VARIABLE r OUTPUT_QUIET ERROR_VARIABLE e)
  if(NOT r EQUAL 0)
    message(WARNING "No word file for ${palabra}: ${e}")
    file(REMOVE ${DESTINO}/${palabra}.wav)
  endif()
endforeach()
file(WRITE ${SELLO} "")
