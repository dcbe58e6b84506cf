# Compiles one-line sources against each layer's include view: an include of
# the same or a lower layer must compile, one of a higher layer must not.
# The headers named here include nothing but the standard library, so a
# failure can only come from the view.
set(cases
  # layer    header                              compiles
  "script    platform/textutil.h                 yes"
  "script    core/report_windows.h               no"
  "objects   platform/textutil.h                 yes"
  "objects   core/report_windows.h               no"
  "expr      core/report_windows.h               no"
  "platform  core/report_windows.h               no"
  "core      core/report_windows.h               yes"
  "core      preview/report_windows_impl.h       no"
  "print     core/report_windows.h               no"
  "widgets   core/report_windows.h               no"
  "preview   preview/report_windows_impl.h       yes"
  "script    scriptforms/scriptforms.h           no"
  "core      scriptforms/scriptforms.h           no"
  "scriptforms core/report_windows.h             no"
  "scriptforms scriptforms/scriptforms.h         yes")
set(failures 0)
foreach(case IN LISTS cases)
  string(REGEX REPLACE " +" ";" fields "${case}")
  list(GET fields 0 layer)
  list(GET fields 1 header)
  list(GET fields 2 expected)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/layering_case_${layer}.cpp "#include \"${header}\"\n")
  execute_process(
    COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I${VIEWS}/${layer} ${CMAKE_CURRENT_BINARY_DIR}/layering_case_${layer}.cpp
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(result EQUAL 0)
    set(compiled yes)
  else()
    set(compiled no)
  endif()
  if(NOT compiled STREQUAL expected)
    message(SEND_ERROR "${layer} including ${header}: compiled=${compiled}, expected ${expected}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} layering case(s) wrong")
endif()
