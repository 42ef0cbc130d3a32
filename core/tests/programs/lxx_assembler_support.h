// A small assembler of compiled programs for the tests: turns a readable listing into a
// .LXX file in the layout the loader reads. The compiler of real programs is not part of
// this system; the listings of the test programs stand beside their tests.
//
// Listing, one item per word (";" starts a comment to the end of the line):
//   version N                      the "!Version" of the header (950 by default)
//   charset NAME                   a "!Charset NAME" header line (none by default)
//   names                          the file carries variable names
//   source NAME                    a source file name (numbered from 0, in order)
//   type f1 f2 ...                 a record type (numbered from 1) with fields of types
//   global NAME TYPE               TYPE: char integer smallint float decimal logical date
//                                  largeint fixed:W rec:N, with [N] for an array
//   library PATH f1 f2 ...         an outside library and its functions
//   methods DLL f1=Ns.Type.M1 ...  a .NET assembly and its methods with their managed names
//   proc NAME [TYPE]               a procedure (a function with a result type)
//     local NAME TYPE [byref]      its parameters and locals, in order
//     code words ...               the code of the procedure:
//       N  b:N  w:N  l:N           a byte, a 16-bit word, a 32-bit long
//       @name:  >name              a label here; its 16-bit offset
//       "text"  #number            241 and a text / double constant of the procedure
//       'name                      241 and a name constant (an identifier token)
//       col:TABLE                  241 and a column reference to TABLE (its column
//                                  number's expression follows in the listing)
//       kw:WORD                    a keyword token of a statement
//       L:name  G:name             a local / global variable item (kind, "!", index,
//       L:name/n                   selection count 0 or n; the selections follow)
//       &L:name  &G:name           the same with the reference access byte
//       d:NAME                     the 32-bit descriptor offset of a procedure
//       fn:NAME                    the 16-bit id of a built-in function
//       t:TYPE                     a type byte
//   endproc
#pragma once

#include <string>

namespace cvtest {

// The .LXX bytes of a listing; on failure an empty text and the reason in *error.
std::string AssembleProgram(const std::string &listing, std::string *error);
// Assembles into a file of the test's temporary folder and gives its path.
std::string WriteProgram(const std::string &name, const std::string &listing);

}  // namespace cvtest
