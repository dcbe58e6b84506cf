// TKSReport: the events the prepared-page list raises (a page begins) and the
// script bindings of objects loaded from prepared pages.
#include "core/report.h"

#include "objects/view.h"
#include "script/fm.h"

void TKSReport::FireBeginPage(TKSCustomPage* templatePage)
{
    objectmodel::EventArgs args{values::Variant(PreparedPageNo)};
    fire(OnBeginPage, args);
    if (templatePage && templatePage->OnBeginPage) {
        objectmodel::EventArgs pageArgs{values::Variant(PreparedPageNo)};
        templatePage->OnBeginPage(templatePage, pageArgs);
    }
}

objectmodel::MethodValue TKSReport::ScriptHandler(const std::string& routine)
{
    TKSInterpreterFm& script = *interpreter_;
    if (!script.findRoutine("Report", routine) && !script.findRoutine({}, routine))
        return {};
    objectmodel::MethodValue method;
    method.name = routine;
    method.code = [&script, routine](objectmodel::Object*, objectmodel::EventArgs& args) { script.callRoutine(routine, args); };
    return method;
}

// Preview click handlers of prepared objects name routines of the script
// compiled for the report (or read with a prepared-report file).
void TKSReport::BindPreparedPageEvents(TKSCustomPage& page)
{
    for (TKSView* view : page.Objects())
        view->BindEvents([this](const std::string& routine) { return ScriptHandler(routine); });
}
