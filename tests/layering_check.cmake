# Compiles one-line sources against each layer's include view: an include of
# the same or a lower layer must compile, one of a higher layer must not.
# The headers named here include nothing but the standard library, so a
# failure can only come from the view.
set(cases
  # room       header                              compiles
  "platform    platform/gbk.h                      yes"
  "platform    values/textutil.h                   no"
  "values      values/textutil.h                   yes"
  "values      streams/units.h                     no"
  "streams     streams/units.h                     yes"
  "streams     documents/design_outlines.h         no"
  "graphics    streams/units.h                     yes"
  "graphics    objectmodel/formtext_lexer.h        no"
  "objectmodel objectmodel/formtext_lexer.h        yes"
  "objectmodel expr/numberformat.h                 no"
  "objectmodel print/papertable.h                  no"
  "data        objectmodel/formtext_lexer.h        yes"
  "data        expr/numberformat.h                 no"
  "data        documents/design_outlines.h         no"
  "documents   documents/design_outlines.h         yes"
  "documents   objectmodel/formtext_lexer.h        no"
  "hostui      objectmodel/formtext_lexer.h        yes"
  "hostui      documents/design_outlines.h         no"
  "hostui      widgets/scrollbar.h                 no"
  "print       print/papertable.h                  yes"
  "print       documents/design_outlines.h         yes"
  "print       print/dialogs/printcommand.h        no"
  "print       objectmodel/formtext_lexer.h        no"
  "expr        expr/numberformat.h                 yes"
  "expr        script/tokens.h                     no"
  "expr        core/report_windows.h               no"
  "script      script/tokens.h                     yes"
  "script      values/textutil.h                   yes"
  "script      expr/numberformat.h                 no"
  "script      scriptforms/scriptforms.h           no"
  "scriptlib   expr/numberformat.h                 yes"
  "scriptlib   script/tokens.h                     yes"
  "scriptlib   objects/memo_types.h                no"
  "scriptlib   core/report_windows.h               no"
  "objects     objects/memo_types.h                yes"
  "objects     values/textutil.h                   yes"
  "objects     script/tokens.h                     no"
  "objects     core/report_windows.h               no"
  "core        core/report_windows.h               yes"
  "core        print/papertable.h                  yes"
  "core        export/standard_exports.h           no"
  "core        print/dialogs/printcommand.h        no"
  "core        preview/report_windows_impl.h       no"
  "core        scriptforms/scriptforms.h           no"
  "export      export/standard_exports.h           yes"
  "export      documents/design_outlines.h         yes"
  "export      preview/report_windows_impl.h       no"
  "templatetext templatetext/base64.h            yes"
  "templatetext core/report_windows.h            yes"
  "templatetext preview/report_windows_impl.h    no"
  "core        templatetext/base64.h               no"
  "widgets     widgets/scrollbar.h                 yes"
  "widgets     core/report_windows.h               no"
  "printdialogs print/dialogs/printcommand.h       yes"
  "printdialogs preview/report_windows_impl.h      no"
  "preview     preview/report_windows_impl.h       yes"
  "preview     designer/install.h                  no"
  "designer    designer/install.h                  yes"
  "designer    preview/report_windows_impl.h       yes"
  "scriptforms scriptforms/scriptforms.h           yes"
  "scriptforms core/report_windows.h               no")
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
