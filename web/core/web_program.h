// The program as the page keeps it: the checked image and the document that says whether the image
// stands for the text on the screen, whether the text is saved and what its file is called. The page
// holds one; whatever sends the image to the board reads it from here.
#pragma once

#include "document/program_document.h"
#include "language/program_check.h"

namespace quorvel::web {

class WebProgram {
  public:
    // The page's files have no folder: a file is known by its name alone. The last one made is the
    // page's, whose image the board's session sends.
    WebProgram() : document_(program_) { Latest() = this; }
    ~WebProgram() {
        if (Latest() == this) Latest() = nullptr;
    }
    WebProgram(const WebProgram&)            = delete;
    WebProgram& operator=(const WebProgram&) = delete;

    static const WebProgram* Page() { return Latest(); }
    // The same, for what changes its document (the run key's check and upload).
    static WebProgram* Editable() { return Latest(); }

    CheckedProgram& Program() { return program_; }
    const CheckedProgram& Checked() const { return program_; }
    ProgramDocument& Document() { return document_; }
    const ProgramDocument& Document() const { return document_; }

  private:
    static WebProgram*& Latest() {
        static WebProgram* latest = nullptr;
        return latest;
    }

    CheckedProgram program_;
    ProgramDocument document_;
};

} // namespace quorvel::web
