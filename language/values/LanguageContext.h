// What the value records and parameter lists ask of the language runtime: variable names in
// records, the same-variable test, the value of a designated variable, and storing a value
// into a variable table. The runtime installs its own; the defaults are the interpreted
// context's name form and answer "no variable".
#pragma once

#include "language/values/PointerRecord.h"
#include "language/values/ValueCell.h"

namespace mosa {
class VCollator;
}

class ILanguageValueContext {
 public:
  virtual ~ILanguageValueContext() = default;
  // Writes the variable's scope and name into block (capacity bytes): the bytes written, or -1
  // when refused. Default: a scope byte (0 to 3), then the name as a length byte and characters.
  virtual int32_t WriteVariableName(const VariableDescriptor& descriptor, uint8_t* block, int32_t capacity);
  // Reads scope and name from the available bytes into the descriptor (name cut to 31): the
  // bytes consumed, or -1 when refused (default: fewer than 3 bytes, a scope above 3 or a
  // name that does not fit).
  virtual int32_t ReadVariableName(const uint8_t* bytes, int32_t available, VariableDescriptor& descriptor);
  // Whether two variable pointer records designate the same variable. Default: same scope,
  // name (bytes), element index and owner.
  virtual bool IsSameVariable(const PointerRecord& a, const PointerRecord& b);
  // The name of a variable pointer whose name is a coded reference, as the context of the
  // record's scope and owner reads it, into a 32-byte length-prefixed buffer; false when it
  // cannot (default).
  virtual bool ResolveVariableName(const PointerRecord& record, uint8_t* name) { return false; }
  // The current value of the designated variable (or element) as a new cell the caller
  // clears; false when there is none. Default: none.
  virtual bool GetVariableValue(const PointerRecord& record, ValueCell& out) { return false; }
  // Writes a reference to the variable of the scope (name cut to 31, the element index, the
  // owner the context gives); false when the context makes none (the default).
  virtual bool MakeVariableReference(uint8_t scope, const uint8_t* name, int32_t element, PointerRecord& out) {
    return false;
  }
  // The collator of the context's database for Unicode texts (not retained); none by default.
  virtual mosa::VCollator* GetTextCollator() { return nullptr; }
};

// A local variable table of a frame about to run a method.
class IVariableTable {
 public:
  virtual ~IVariableTable() = default;
  // Stores the value under the name (length-prefixed), creating the variable; with move the
  // value is taken over and the caller marks its cell undefined. False when it cannot.
  virtual bool StoreVariableValue(const uint8_t* name, ValueCell& value, bool move, ILanguageValueContext& context) = 0;
};
