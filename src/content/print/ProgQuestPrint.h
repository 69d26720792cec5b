#pragma once

#include <memory>

class Dataset;

namespace report {
class Report;
}

// The printout of a program's question list as the question set form shows it: the program, the
// current theme and document, then each question with its codes and text. nonMembers titles it
// as the questions not in the program. Empty when the list has no questions.
std::unique_ptr<report::Report> questListPrintout(const Dataset *prog, const Dataset *tema, const Dataset *doc,
                                                  Dataset *quests, bool nonMembers);
