#pragma once
// The program functions of the report style sheets (namespace "urn:tivor:app", prefix app):
//
//   app:code-text(where, list, code)  the Text of the first entry (in document order) whose
//       Code is `code` in a list called `list` anywhere in the document of the first node of
//       `where`; "" when there is none. The same text as key('k_List', code)[1]/@Text
//       evaluated in that document with <xsl:key match="List/*" use="@Code"/>, but from one
//       index per list and transform, without switching the context to the other document
//       for every row.
//   app:split-number(value, part)  the value split at its first "." or ",", for columns of
//       numbers aligned on the decimal comma. `part` 1 gives the text before the separator (the
//       whole value without one), 2 gives "," and the text after the separator ("" without
//       one).
//
// Widget-free, in the core library beside ReportTransform, which registers them before it
// compiles a report.

namespace ReportFunctions {

// Registers both functions with the XML services; later calls do nothing.
void Register();

} // namespace ReportFunctions
