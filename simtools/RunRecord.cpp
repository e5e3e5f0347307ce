/*
 * Builds run.json as text by hand and writes it through a temporary file. started stores the path
 * and start time and writes a record with status running; ended adds the end time and status and
 * writes it again. Every string goes through jsonString, which escapes quotes, backslashes and
 * control characters.
 */
#include "simtools/RunRecord.h"

#include <cstdio>
#include <ctime>

namespace cohort {

namespace {

std::string utcNow() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

std::string jsonList(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i)
        out += (i ? ", " : "") + jsonString(items[i]);
    return out + "]";
}

} // namespace

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c); // UTF-8 passes as it is
        }
    }
    return out + "\"";
}

bool RunRecord::started(const std::string& where) {
    path = where;
    startTime = utcNow();
    return write();
}

bool RunRecord::ended(int exitStatus) {
    // When started was never called there is no file to update, so this reports success without
    // writing.
    if (path.empty()) return true;
    running = false;
    status = exitStatus;
    endTime = utcNow();
    return write();
}

bool RunRecord::write() const {
    std::string text = "{\n";
    text += "  \"program\": " + jsonString(program) + ",\n";
    text += "  \"toolkit\": " + jsonString("Cohort " COHORT_VERSION) + ",\n";
    text += "  \"commandLine\": " + jsonList(commandLine) + ",\n";
    text += "  \"parameters\": {";
    for (size_t i = 0; i < parameters.size(); ++i)
        text += std::string(i ? "," : "") + "\n    " + jsonString(parameters[i].first) + ": " +
                jsonString(parameters[i].second);
    // An empty parameter list closes as {} on the same line; otherwise the brace goes on its own
    // indented line.
    text += parameters.empty() ? "},\n" : "\n  },\n";
    text += "  \"seed\": " + std::to_string(seed) + ",\n";
    text += "  \"started\": " + jsonString(startTime) + ",\n";
    text += "  \"ended\": " + (running ? std::string("null") : jsonString(endTime)) + ",\n";
    text +=
        "  \"status\": " + (running ? std::string("\"running\"") : std::to_string(status)) + ",\n";
    text += "  \"files\": " + jsonList(files) + "\n}\n";

    std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose runs even after a short write, and either failure leaves ok false.
    ok = std::fclose(file) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    // On any failure the partial file is removed and the previous run.json stays as it was.
    std::remove(temporary.c_str());
    return false;
}

} // namespace cohort
