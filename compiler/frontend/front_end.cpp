// Wiring of the front end's parts.
#include "compiler/frontend/front_end.h"

#include <new>

#include "compiler/driver/message_tables.h"

namespace varn {

FrontEnd::FrontEnd(Diagnostics& diagnostics, std::ostream& out, const CompilationSettings& settings,
                   GrammarActions& actions, RecordedPositions& recordedPositions,
                   std::function<void()> onProgramAccepted)
    : diagnostics_(diagnostics),
      out_(out),
      extractStrings_(settings.extractStrings),
      tokenTexts_(diagnostics),
      recordedPositions_(recordedPositions),
      parser_(diagnostics, actions, std::move(onProgramAccepted)),
      userFunctions_(diagnostics, settings.outputBaseName) {}

void FrontEnd::run(std::unique_ptr<InputSource> mainInput) {
  // The copy writer is read here, so setSourceCopyWriter() has to be called before run(). Outside
  // extract-strings mode the lexer gets null and writes no copy text.
  Lexer lexer(diagnostics_, out_, tokenTexts_, &userFunctions_, recordedPositions_,
              extractStrings_ ? copyWriter_ : nullptr);
  // The start rule's callback, and with it the phase sequence, runs inside lexer.run(), so an
  // allocation failure there that nothing catches earlier ends up here too.
  try {
    lexer.run(std::move(mainInput), parser_);
  } catch (const std::bad_alloc&) {
    diagnostics_.issueSystem(kOutOfMemory);  // severity 4: ends the run
  }
}

}  // namespace varn
