// Damaged inputs in both directions: a damaged stream either converts and
// comes back byte for byte, or is refused; a damaged text either converts or
// is refused with its place. Neither ever ends the process.
#include "template_sources.h"

#include "templatetext/templatetext.h"

#include "support/fuzz_run.h"

#include <gtest/gtest.h>

namespace {

// Applies 1 + run.pick(4) edits to a copy of the input. Text mode replaces bytes only with
// template punctuation, letters and digits, so the edits tend to hit the syntax; stream mode may
// write any byte.
std::string mutated(FuzzRun& run, std::string bytes, bool text)
{
    const std::size_t changes = 1 + run.pick(4);
    // Stops once everything is erased, since there is no place left to pick.
    for (std::size_t i = 0; i < changes && !bytes.empty(); ++i) {
        const std::size_t at = run.pick(bytes.size());
        switch (run.pick(3)) {
        case 0: bytes[at] = text ? " =()[]<>'#+.:x9-"[run.pick(16)] : static_cast<char>(run.pick(256)); break;
        case 1: bytes.erase(at, 1 + run.pick(8)); break;
        // Inserts a slice of the input itself, duplicating existing tokens or record bytes; substr
        // stops the slice at the end of the string.
        default: bytes.insert(at, bytes.substr(run.pick(bytes.size()), 1 + run.pick(16))); break;
        }
    }
    return bytes;
}

TEST(TemplateTextDamaged, ADamagedStreamConvertsWithoutLossOrIsRefused)
{
    template_sources::setUpEngine();
    const std::string sticker = template_sources::stickerTemplate();
    FuzzRun run("templatetext-stream", 400, 44);
    int converted = 0;
    while (run.next()) {
        const std::string input = mutated(run, sticker, false);
        run.keep(input);
        try {
            const std::string text = templatetext::templateToText(input);
            ++converted;
            // Any stream that converts must come back byte for byte from its text.
            EXPECT_TRUE(templatetext::textToTemplate(text) == input) << "round " << run.round();
        } catch (const templatetext::TemplateTextError&) {
        }
    }
    // Without at least one conversion the round-trip check above would never have run.
    EXPECT_GT(converted, 0);
}

TEST(TemplateTextDamaged, ADamagedTextConvertsOrIsRefusedWithItsPlace)
{
    template_sources::setUpEngine();
    const std::string text = templatetext::templateToText(template_sources::everyKindTemplate());
    FuzzRun run("templatetext-text", 400, 45);
    while (run.next()) {
        const std::string input = mutated(run, text, true);
        run.keep(input);
        try {
            templatetext::textToTemplate(input);
        } catch (const templatetext::TemplateTextError& error) {
            // A refusal must carry a 1-based line and column.
            EXPECT_GT(error.line(), 0) << error.what();
            EXPECT_GT(error.column(), 0) << error.what();
        }
    }
}

} // namespace
