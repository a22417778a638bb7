// Numbering spaces and counters. Every declared name reaches the compiled
// files as a small number taken from the counter of its numbering space; the
// numbers are written as 16-bit words, so no counter may hand out a number
// beyond that range.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace varn {

// A numbering space is the kind code of the declaration, or one of the two
// room spaces.
namespace NumberingSpace {
enum : std::int16_t {
  AutoConst = 1,
  Flag = 3,
  FlagArray = 4,
  StringFlag = 5,
  ExtFlag = 6,
  UserFunc = 7,
  Conversation = 8,
  Phrase = 9,
  StringFlagArray = 52,
  Object = 61,
  ExternFlagArray = 73,
  List = 74,
  RoomNumber = 91,  // the room number of a list that has a room section
  RoomScope = 92,  // keyed under room -2: one scope per room name
  ExtStringFlag = 93,
  ExternStringFlagArray = 94,
  ObjectRef = 101,
};
}  // namespace NumberingSpace

enum class Counter {
  NextFlag,
  NextStringFlag,
  NextObject,
  NextObjectRef,
  NextList,
  NextRoomNumber,
  NextConversation,
  NextPhrase,
  NextUserFunc,
  NextAutoConst,
  NextRoomScope,
  NextString,
  NextEvent,
  NextSolve,
};

// Each counter holds the next number to give. They are held in 32 bits here;
// the 16-bit ones are checked against their range when numbers are given, so
// a value that cannot be stored is never kept.
struct NumberingCounters {
  std::int32_t NextFlag = 0;
  std::int32_t NextStringFlag = 0;
  std::int32_t NextObject = 0;
  std::int32_t NextObjectRef = 0;
  std::int32_t NextList = 0;
  std::int32_t NextRoomNumber = 0;  // 16 bits
  std::int32_t NextConversation = 1;  // 16 bits
  std::int32_t NextPhrase = 1;  // 16 bits
  std::int32_t NextUserFunc = 1;  // 16 bits
  std::int32_t NextAutoConst = -11111;  // 16 bits; auto-numbered constants are -11111, -11110, ...
  std::int32_t NextRoomScope = 1;
  std::int32_t NextString = 0;  // persisted in "strhash.cm"
  std::int32_t NextEvent = 1;  // 16 bits, not persisted
  std::int32_t NextSolve = 0;  // 16 bits, not persisted

  std::int32_t& operator[](Counter counter);
};

// The counter's name as messages spell it ("NextFlag").
std::string_view counterName(Counter counter);
// Width of the counter itself: 16 or 32 bits.
int counterBits(Counter counter);
// The counter a numbering space takes its numbers from; none for an unknown space.
std::optional<Counter> counterOfSpace(int space);

}  // namespace varn
