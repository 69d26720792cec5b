#pragma once

#include <functional>
#include <memory>

class Dataset;

namespace report {
class Report;
}

// The printout of one protocol, read anew from the protocol base every time it is built. The
// themes are read first, each counting its documents' questions and keeping those to be shown
// (theme); then the header (title block and theme table with the totals), every kept question
// (its heading and text, then its answers as its type shows them) and the board's text.
class ProtPrintout {
public:
    struct Options {
        bool allQuest = true;  // the questions answered right too
        bool allAns = true;    // every answer, the right sequence, match or number
        bool nextDate = false; // the protocol sets a next testing
        bool byTicketSet = false;
    };

    // protocol: the protocol's row, read in its transaction; when it is empty the printout is of
    // protCode, with an empty title block.
    ProtPrintout(const Dataset *protocol, int protCode, const Options &options);
    ~ProtPrintout();
    ProtPrintout(const ProtPrintout &) = delete;
    ProtPrintout &operator=(const ProtPrintout &) = delete;

    // After every question counted, and after every theme.
    std::function<void()> questionCounted;
    std::function<void()> themeRead;

    std::unique_ptr<report::Report> build();

private:
    struct State;
    struct Tema;
    struct Shown;

    void theme(const Tema &tema);
    void header(report::Report &r) const;
    void question(report::Report &r, const Shown &shown) const;
    void answers(report::Report &r, const Shown &shown) const;

    const Dataset *m_protocol;
    int m_protCode;
    Options m_options;
    int m_testType = 0;
    std::unique_ptr<State> m_state;
};
