// Host exceptions as scripts see them: class descriptions and the mapping from
// a caught C++ exception to the object a script handler receives.
#include "script/hostexception.h"

#include "platform/error.h"
#include "script/error.h"
#include "values/variant.h"

#include <stdexcept>
#include <string_view>

namespace {

// Every mapped class is built fresh with only its message set; its help context stays 0.
template <class T> std::shared_ptr<Exception> make(const char* message)
{
    return std::make_shared<T>(std::string(message));
}

// A copy of a thrown Exception of the same class (the thrown object itself
// dies with the exception).
std::shared_ptr<Exception> copyOf(const Exception& thrown)
{
    // Creates a new object through the thrown object's class description, then copies only message
    // and help context; any other state a subclass holds is not carried over.
    std::unique_ptr<objectmodel::Object> object = thrown.classInfo().create();
    std::shared_ptr<Exception> copy(static_cast<Exception*>(object.release()));
    // A class description that creates nothing falls back to a plain Exception.
    if (!copy)
        copy = std::make_shared<Exception>();
    copy->setMessage(thrown.message());
    copy->setHelpContext(thrown.helpContext());
    return copy;
}

std::shared_ptr<Exception> fromVariantError(const values::VariantError& e)
{
    // For example, a division-by-zero error whose text starts with "Floating" becomes EZeroDivide,
    // any other division-by-zero error becomes EDivByZero, and every other kind becomes
    // EVariantError.
    if (e.kind() == values::VariantError::Kind::DivisionByZero) {
        // Real division and integer division fail with different texts.
        if (std::string_view(e.what()).starts_with("Floating"))
            return make<EZeroDivide>(e.what());
        return make<EDivByZero>(e.what());
    }
    return make<EVariantError>(e.what());
}

} // namespace

// Defines staticClassInfo for a subclass without properties of its own: the script name and the
// parent's description place it in the hierarchy, e.g. EDivByZero under EIntError under Exception.
#define TK_EXCEPTION_CLASS(Type, Name, Parent)                                                        \
    const objectmodel::ClassInfo& Type::staticClassInfo()                                               \
    {                                                                                                \
        static const objectmodel::ClassInfo info = objectmodel::ClassInfo::define<Type>(Name, &Parent::staticClassInfo()); \
        return info;                                                                                 \
    }

const objectmodel::ClassInfo& Exception::staticClassInfo()
{
    static const objectmodel::ClassInfo info =
        objectmodel::ClassInfo::define<Exception>("Exception", &objectmodel::Object::staticClassInfo())
            .prop("Message", &Exception::message, &Exception::setMessage)
            .prop("HelpContext", &Exception::helpContext, &Exception::setHelpContext);
    return info;
}

TK_EXCEPTION_CLASS(EScriptError, "EKSInterpreterError", Exception)
TK_EXCEPTION_CLASS(EConvertError, "EConvertError", Exception)
TK_EXCEPTION_CLASS(EVariantError, "EVariantError", Exception)
TK_EXCEPTION_CLASS(EIntError, "EIntError", Exception)
TK_EXCEPTION_CLASS(EDivByZero, "EDivByZero", EIntError)
TK_EXCEPTION_CLASS(ERangeError, "ERangeError", EIntError)
TK_EXCEPTION_CLASS(EIntOverflow, "EIntOverflow", EIntError)
TK_EXCEPTION_CLASS(EMathError, "EMathError", Exception)
TK_EXCEPTION_CLASS(EZeroDivide, "EZeroDivide", EMathError)

std::shared_ptr<Exception> hostExceptionFor(const std::exception_ptr& error)
{
    // Rethrowing is how the held exception's type is examined. Order matters: Exception must come
    // before std::exception, which it derives from, so a thrown Exception keeps its class, and
    // std::out_of_range likewise precedes std::exception.
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return copyOf(e);
    } catch (const EKSInterpreterError& e) {
        return make<EScriptError>(e.what());
    } catch (const values::VariantError& e) {
        return fromVariantError(e);
    } catch (const platform::RangeError& e) {
        return make<ERangeError>(e.what());
    } catch (const std::out_of_range& e) {
        return make<ERangeError>(e.what());
    } catch (const std::exception& e) {
        return make<Exception>(e.what());
    } catch (...) {
        // Throws of types outside std::exception get a fixed text.
        return make<Exception>("Unknown exception");
    }
}
