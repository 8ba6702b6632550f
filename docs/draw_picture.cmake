# Draws one of the guide's pictures: runs tolix-preview with the options of docs/pictures.txt,
# writes the SVG and keeps what it printed beside it. Any failure stops the build.
# Usage: cmake -DPREVIEW=... -DOPTIONS=... -DSVG=... -P draw_picture.cmake
separate_arguments(options UNIX_COMMAND "${OPTIONS}")
# The beam's pictures take a coarser beam than the preview's; a view named first (pupils)
# takes its own options only.
set(beam_rays --rays 41)
if(options)
  list(GET options 0 first)
  if(first STREQUAL "pupils")
    set(beam_rays "")
  endif()
endif()
execute_process(COMMAND ${PREVIEW} ${options} ${beam_rays} -o ${SVG}
  OUTPUT_FILE ${SVG}.txt ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE ${SVG})
  message(FATAL_ERROR "tolix-preview ${OPTIONS} failed (${rc}): ${errors}")
endif()
