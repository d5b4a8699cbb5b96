# cmake -DINPUT=file -DOUTPUT=file.gz -P Gzip.cmake
# gzip -9n, as Debian compresses man pages and changelogs: the best compression, and no
# name or time stamp in the header, so the same input gives the same bytes.
execute_process(COMMAND gzip -9n -c "${INPUT}" OUTPUT_FILE "${OUTPUT}.tmp" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE "${OUTPUT}.tmp")
  message(FATAL_ERROR "gzip ${INPUT} failed (${rc})")
endif()
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
