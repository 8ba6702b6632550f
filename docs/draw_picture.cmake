# Draws one of the guide's pictures: runs tolix-preview with the options of docs/pictures.txt,
# writes the SVG and keeps what it printed beside it. Any failure stops the build. A beam of
# 41 rays across and panels PANEL_WIDTH pixels wide, unless the picture's options say
# otherwise.
# Usage: cmake -DPREVIEW=... -DOPTIONS=... -DPANEL_WIDTH=... -DSVG=... -P draw_picture.cmake
separate_arguments(options UNIX_COMMAND "${OPTIONS}")
# A view named first (pupils) takes its own options only: the beam's defaults are not given.
set(beam_view TRUE)
if(options)
  list(GET options 0 first)
  if(first STREQUAL "pupils")
    set(beam_view FALSE)
  endif()
endif()
if(beam_view)
  foreach(default IN ITEMS "--rays;41" "--panel-width;${PANEL_WIDTH}")
    list(GET default 0 option)
    list(FIND options ${option} given)
    if(given EQUAL -1)
      list(PREPEND options ${default})
    endif()
  endforeach()
endif()
execute_process(COMMAND ${PREVIEW} ${options} -o ${SVG}
  OUTPUT_FILE ${SVG}.txt ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE ${SVG})
  message(FATAL_ERROR "tolix-preview ${OPTIONS} failed (${rc}): ${errors}")
endif()
