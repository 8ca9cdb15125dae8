#include "skin/Watch.h"

#include <algorithm>
#include <utility>

namespace skin::watch {

namespace {

using skin::rules::Issue;
using skin::rules::Severity;
using Lines = std::vector<std::string>;

Lines Of(const std::vector<Issue>& issues, Severity severity) {
    Lines lines;
    for (const Issue& issue : issues)
        if (issue.severity == severity) lines.push_back(skin::rules::Line(issue));
    return lines;
}

// The lines of `a` that `b` lacks, in a's order; a line said twice counts twice.
Lines Missing(const Lines& a, Lines b) {
    Lines missing;
    for (const std::string& line : a) {
        const auto found = std::find(b.begin(), b.end(), line);
        if (found == b.end())
            missing.push_back(line);
        else
            b.erase(found);
    }
    return missing;
}

void Append(Lines& to, const Lines& lines, const char* mark = "") {
    for (const std::string& line : lines) to.push_back(mark + line);
}

}  // namespace

std::string Gone(const std::string& folder) {
    std::string name = folder;
    while (name.size() > 1 && (name.back() == '/' || name.back() == '\\')) name.pop_back();
    return name + ": the folder is not there (deleted or renamed away): waiting for it to come back";
}

Lines Changes::Next(const std::vector<Issue>& now) {
    Lines errors = Of(now, Severity::Error);
    Lines warnings = Of(now, Severity::Warning);
    Lines notes = Of(now, Severity::Note);
    const bool refused = !errors.empty();
    Lines out;
    if (std::exchange(first_, false)) {
        for (const Issue& issue : now) out.push_back(skin::rules::Line(issue));
        warnings_ = warnings;
    } else {
        Append(out, Missing(errors_, errors), kFixed);
        if (!refused) {
            Append(out, Missing(warnings_, warnings), kFixed);
            if (notes_) Append(out, Missing(*notes_, notes), kGone);
            // New lines in the order check prints them: ok lines, errors, warnings.
            Append(out, notes_ ? Missing(notes, *notes_) : notes);
        }
        Append(out, Missing(errors, errors_));
        const Lines newWarnings = Missing(warnings, warnings_);
        Append(out, newWarnings);
        if (refused) warnings_.insert(warnings_.end(), newWarnings.begin(), newWarnings.end());
        if (out.empty()) out.push_back(kNoChange);
    }
    errors_ = std::move(errors);
    if (!refused) {
        warnings_ = std::move(warnings);
        notes_ = std::move(notes);
    }
    return out;
}

}  // namespace skin::watch
