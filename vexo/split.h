#pragma once
// Cutting narrow text into fields at any of a set of separator characters.
#include <string>
#include <vector>

namespace vexo {

// Appends to out the pieces of text between separators (any character of
// separators). A piece before a separator is appended when it is not empty or
// keepEmpty is set; the piece after the last separator only when it is not
// empty, so a text that ends with a separator gives no empty last field. An
// empty separator set appends the whole text (when not empty).
void SplitAnyOf(std::vector<std::string>& out, const std::string& text, const std::string& separators, bool keepEmpty);
// The same into a new list.
std::vector<std::string> SplitAnyOf(const std::string& text, const std::string& separators, bool keepEmpty);

} // namespace vexo
