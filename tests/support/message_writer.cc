// Message-file writer for tests and fuzz seeds.
#include "support/message_writer.h"

#include "support/scratch.h"

namespace drovane::test {

std::string message_text(const std::vector<MessageEntry>& entries)
{
    std::string text;
    for (const MessageEntry& entry : entries) {
        // Number "1" with text "Hi" and no audio gives "# entry 1" and then "{1}{}{Hi}". Fields
        // are pasted in without escaping, so a test can put a stray brace in one.
        text += "# entry " + entry.num + "\n";
        text += "{" + entry.num + "}{" + entry.audio + "}{" + entry.text + "}\n";
    }
    return text;
}

bool write_message_file(const std::string& root, const std::string& language, const std::string& name,
    const std::string& contents)
{
    return write_file(root + "/text/" + language + "/" + name, contents);
}

} // namespace drovane::test
