// TKSInterpreterFunction: try/except/finally and raise.
#include "script/function.h"

#include "script/hostexception.h"

#include "platform/scopeexit.h"

namespace {

// Whether a pending exception belongs to `cls`; sets `object` to what the
// handler's name will hold: the raised object, or for a host exception a
// script-visible copy of it (matched by class name along its class chain).
bool exceptionMatches(const std::exception_ptr& error, const objectmodel::ClassInfo& cls, Variant& object)
{
    try {
        std::rethrow_exception(error);
    } catch (const TKSScriptException& e) {
        object = e.object;
        objectmodel::Object* o = objectOf(e.object);
        return o && o->classInfo().inheritsFrom(cls);
    } catch (...) {
    }
    std::shared_ptr<Exception> host = hostExceptionFor(error);
    const bool matches = host->classInfo().inheritsFrom(cls.name());
    object = makeObjectValue(host.get(), host);
    return matches;
}

// A host's stop request (its statement watch raising UserBreak) ends the
// script: no handler of the script may swallow it.
bool isStopRequest(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EKSInterpreterError& e) {
        return e.code == kserr::UserBreak;
    } catch (...) {
        return false;
    }
}

} // namespace

int TKSInterpreterFunction::findHandlerStart(int tryToken)
{
    if (handlerStream_ != stream_) {
        handlerStarts_.clear();
        handlerStream_ = stream_;
    }
    if (const auto known = handlerStarts_.find(tryToken); known != handlerStarts_.end())
        return known->second;
    int depth = 0;
    for (int i = tryToken + 1; i < tokenCount_; ++i) {
        const TKSToken& t = toks_[i];
        if (t.errorCode || t.code == tok::EndOfText) {
            gotoToken(i);
            expected("'end'");
        }
        if (t.code == tok::Try) {
            // An inner try whose handler is known: on from there, inside it.
            if (const auto known = handlerStarts_.find(i); known != handlerStarts_.end() && known->second > i) {
                i = known->second;
                ++depth;
                continue;
            }
        }
        if (opensBlock(t.code))
            ++depth;
        else if (t.code == tok::End && --depth < 0) {
            gotoToken(i);
            expected("'finally'");
        } else if (depth == 0 && (t.code == tok::Finally || t.code == tok::Except)) {
            handlerStarts_.emplace(tryToken, i);
            return i;
        }
    }
    gotoToken(tokenCount_ - 1);
    expected("'end'");
}

void TKSInterpreterFunction::tryStatement()
{
    const int tryToken = cur_;
    nextToken();
    std::exception_ptr pending;
    try {
        for (;;) {
            if (cc_ == tok::Finally || cc_ == tok::Except)
                break;
            statement();
            if (flagsSet()) {
                gotoToken(findHandlerStart(tryToken));
                break;
            }
            if (cc_ == tok::Semicolon) {
                statementHook();
                nextToken();
                continue;
            }
            if (cc_ == tok::Finally || cc_ == tok::Except)
                break;
            expected("'finally'");
        }
    } catch (...) {
        pending = std::current_exception();
        gotoToken(findHandlerStart(tryToken));
    }
    if (cc_ == tok::Finally) {
        nextToken();
        const bool savedBreak = breakFlag_, savedContinue = continueFlag_, savedExit = exitFlag_;
        breakFlag_ = continueFlag_ = exitFlag_ = false;
        runStatementList();
        breakFlag_ = breakFlag_ || savedBreak;
        continueFlag_ = continueFlag_ || savedContinue;
        exitFlag_ = exitFlag_ || savedExit;
        if (pending)
            std::rethrow_exception(pending);
        return;
    }
    nextToken();
    if (!pending) {
        skipToMatchingEnd();
        return;
    }
    exceptPart(pending);
}

void TKSInterpreterFunction::exceptPart(std::exception_ptr pending)
{
    // The token after the whole try statement, where every handler path ends.
    const int handlerStart = cur_;
    skipToMatchingEnd();
    const int tryEnd = cur_;
    if (isStopRequest(pending))
        std::rethrow_exception(pending);
    gotoToken(handlerStart);

    bool handled = false, reraise = false;
    // A bare raise marks the handled exception to go on after the handler.
    // Any other error inside the handler ends it and goes on in place of the
    // handled one: discarding it would let a failing script report success.
    auto runHandler = [&](auto&& body, Variant object = {}) {
        handled = true;
        handled_.push_back({pending, std::move(object)});
        platform::ScopeExit leave([this] { handled_.pop_back(); });
        try {
            body();
        } catch (const EKSInterpreterError& e) {
            if (e.code != kserr::ReRaise)
                throw;
            reraise = true;
        }
    };
    if (cc_ != tok::On) {
        runHandler([&] { runStatementList(); });
    } else {
        for (;;) {
            if (cc_ == tok::On) {
                nextToken();
                const TKSToken* name = nullptr;
                if (cc_ == tok::Identifier && peekCode() == tok::Colon) {
                    name = tok_;
                    nextToken();
                    nextToken();
                }
                if (cc_ != tok::Identifier)
                    fail(kserr::ClassRequired, tokenStart());
                const Variant classValue = identifierValue(Variant(), false, nullptr, nullptr);
                const objectmodel::ClassInfo* cls = classOf(classValue);
                if (!cls)
                    fail(kserr::ClassRequired, position());
                if (cc_ != tok::Do)
                    expected("'do'");
                nextToken();
                Variant exceptionObject;
                if (exceptionMatches(pending, *cls, exceptionObject)) {
                    runHandler([&] {
                        if (!name || frameDepth_ == 0) {
                            statement();
                            return;
                        }
                        TKSInterpreterVar var;
                        var.symbol = name->symbol;
                        var.name = name->text;
                        var.value = exceptionObject;
                        frame()->vars.push(std::move(var));
                        platform::ScopeExit remove([this] { frame()->vars.removeNewest(); });
                        statement();
                    }, exceptionObject);
                    break;
                }
                skipStatement();
                if (cc_ == tok::Semicolon)
                    nextToken();
                continue;
            }
            if (cc_ == tok::Else) {
                nextToken();
                runHandler([&] { statement(); });
                break;
            }
            if (cc_ == tok::End)
                break;
            expected("'end'");
        }
    }
    gotoToken(tryEnd);
    if (!handled || reraise)
        std::rethrow_exception(pending);
}

Variant TKSInterpreterFunction::handledException()
{
    if (handled_.empty())
        return makeObjectValue(nullptr);
    Handled& h = handled_.back();
    if (h.object.isEmpty())
        exceptionMatches(h.error, objectmodel::Object::staticClassInfo(), h.object);
    return h.object;
}

void TKSInterpreterFunction::raiseStatement()
{
    nextToken();
    switch (cc_) {
    case tok::Semicolon:
    case tok::Begin:
    case tok::End:
    case tok::Else:
    case tok::Finally:
    case tok::Except:
    case tok::EndOfText: fail(kserr::ReRaise);
    default: break;
    }
    if (cc_ == tok::Identifier) {
        const int start = cur_;
        lastCreated_ = nullptr;
        Variant object = identifierValue(Variant(), false, nullptr, nullptr);
        if (isObjectValue(object)) {
            adoptRaisedObject(object, start);
            throw TKSScriptException(std::move(object));
        }
    }
    fail(kserr::ClassRequired, position());
}

void TKSInterpreterFunction::adoptRaisedObject(Variant& object, int start)
{
    // `raise Class.Create...(...)`: the constructor's object has no other
    // reference, so the exception owns it and it goes with the last handler
    // name that holds it. An object raised from a variable stays the
    // script's: another name may still use it after the handler.
    objectmodel::Object* o = objectOf(object);
    if (!o || o != lastCreated_ || ownsObject(object) || start + 2 >= tokenCount_ ||
        toks_[start + 1].code != tok::Dot || toks_[start + 2].code != tok::Identifier)
        return;
    const TKSFastExpressions::CallShape* call = fast_.callShape(start + 2);
    if (!call || call->after != cur_)
        return;
    forgetCreatedObject(o);
    object = makeObjectValue(o, std::shared_ptr<objectmodel::Object>(o));
}
