// A published list of texts ("TStrings"/"TStringList"), used by properties
// such as Lines and Items; form text stores it as Lines.Strings = ('a' 'b').
#pragma once

#include "platform/reflection.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Strings : public Persistent {
public:
    TK_CLASS_INFO
    // The lines' bytes count in heldTextBytes() while the list holds them.
    Strings() = default;
    Strings(const Strings& other);
    Strings& operator=(const Strings& other);
    ~Strings() override;

    const std::vector<std::string>& lines() const { return lines_; }
    void setLines(std::vector<std::string> lines);
    int count() const { return static_cast<int>(lines_.size()); }
    // The line at index; empty for an index out of range.
    std::string line(int index) const;
    void add(std::string line);
    void clear();
    // All lines, each followed by CR LF; setText splits at CR LF, LF or CR.
    std::string text() const;
    void setText(std::string_view text);

    void assign(const Persistent& source) override;

    // Called after every change (the owning control shows the new lines).
    std::function<void()> onChange;

    // Bytes the lines take (their texts and their entries).
    std::int64_t bytes() const { return heldBytes_; }

private:
    void changed();
    // heldBytes_ after a change of lines_, with the held-text count.
    void recount();
    static std::int64_t bytesOf(const std::string& line);
    std::vector<std::string> lines_;
    std::int64_t heldBytes_ = 0;
};

// The concrete list class of the same behaviour.
class StringList : public Strings {
public:
    TK_CLASS_INFO
};

} // namespace platform
