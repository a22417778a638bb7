// The counters by name, their widths, and which space draws on which counter.
#include "compiler/tree/numbering.h"

namespace varn {

std::int32_t& NumberingCounters::operator[](Counter counter) {
  switch (counter) {
    case Counter::NextFlag: return NextFlag;
    case Counter::NextStringFlag: return NextStringFlag;
    case Counter::NextObject: return NextObject;
    case Counter::NextObjectRef: return NextObjectRef;
    case Counter::NextList: return NextList;
    case Counter::NextRoomNumber: return NextRoomNumber;
    case Counter::NextConversation: return NextConversation;
    case Counter::NextPhrase: return NextPhrase;
    case Counter::NextUserFunc: return NextUserFunc;
    case Counter::NextAutoConst: return NextAutoConst;
    case Counter::NextRoomScope: return NextRoomScope;
    case Counter::NextString: return NextString;
    case Counter::NextEvent: return NextEvent;
    // Leaves the switch so that the final return serves this counter and also ends the function
    // for a value outside the enumeration. With no default label, a compiler can warn when a new
    // counter has no case.
    case Counter::NextSolve: break;
  }
  return NextSolve;
}

std::string_view counterName(Counter counter) {
  switch (counter) {
    case Counter::NextFlag: return "NextFlag";
    case Counter::NextStringFlag: return "NextStringFlag";
    case Counter::NextObject: return "NextObject";
    case Counter::NextObjectRef: return "NextObjectRef";
    case Counter::NextList: return "NextList";
    case Counter::NextRoomNumber: return "NextRoomNumber";
    case Counter::NextConversation: return "NextConversation";
    case Counter::NextPhrase: return "NextPhrase";
    case Counter::NextUserFunc: return "NextUserFunc";
    case Counter::NextAutoConst: return "NextAutoConst";
    case Counter::NextRoomScope: return "NextRoomScope";
    case Counter::NextString: return "NextString";
    case Counter::NextEvent: return "NextEvent";
    case Counter::NextSolve: break;
  }
  return "NextSolve";
}

// Tells the width of the counter, not the range of the numbers written to the compiled files. For
// NextAutoConst the 16 bits are signed, as it starts at -11111.
int counterBits(Counter counter) {
  switch (counter) {
    case Counter::NextRoomNumber:
    case Counter::NextConversation:
    case Counter::NextPhrase:
    case Counter::NextUserFunc:
    case Counter::NextAutoConst:
    case Counter::NextEvent:
    case Counter::NextSolve: return 16;
    // The flag, object, list, room scope and string counters end here, and so would a new counter
    // until it is given a case above.
    default: return 32;
  }
}

std::optional<Counter> counterOfSpace(int space) {
  switch (space) {
    case NumberingSpace::AutoConst: return Counter::NextAutoConst;
    // Plain, array and external flags share one counter, so their numbers come from a single run;
    // the string flag spaces below do the same with theirs.
    case NumberingSpace::Flag:
    case NumberingSpace::FlagArray:
    case NumberingSpace::ExtFlag:
    case NumberingSpace::ExternFlagArray: return Counter::NextFlag;
    case NumberingSpace::StringFlag:
    case NumberingSpace::StringFlagArray:
    case NumberingSpace::ExtStringFlag:
    case NumberingSpace::ExternStringFlagArray: return Counter::NextStringFlag;
    case NumberingSpace::UserFunc: return Counter::NextUserFunc;
    case NumberingSpace::Conversation: return Counter::NextConversation;
    case NumberingSpace::Phrase: return Counter::NextPhrase;
    case NumberingSpace::Object: return Counter::NextObject;
    case NumberingSpace::List: return Counter::NextList;
    case NumberingSpace::RoomNumber: return Counter::NextRoomNumber;
    case NumberingSpace::RoomScope: return Counter::NextRoomScope;
    case NumberingSpace::ObjectRef: return Counter::NextObjectRef;
    // Kind codes that number nothing, such as 2, end here. NextString, NextEvent and NextSolve are
    // not reached from any space, so code that needs them has to name the counter itself.
    default: return std::nullopt;
  }
}

}  // namespace varn
