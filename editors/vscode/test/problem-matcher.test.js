// The $varnc problem matcher against varnc's diagnostic lines: a table of
// lines with the fields VS Code must read from them, and every line that the
// golden cases record from real runs.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { repoDir, extensionDir } = require('./helpers');

const manifest = JSON.parse(fs.readFileSync(path.join(extensionDir, 'package.json'), 'utf8'));
const matcher = manifest.contributes.problemMatchers.find((m) => m.name === 'varnc');
// VS Code compiles the pattern as a JavaScript RegExp, as here.
const regexp = new RegExp(matcher.pattern.regexp);

function read(line) {
  const m = regexp.exec(line);
  if (!m) return null;
  const p = matcher.pattern;
  return {
    file: m[p.file],
    severity: m[p.severity],
    line: Number(m[p.line]),
    column: Number(m[p.column]),
    message: m[p.message],
  };
}

test('diagnostic lines give file, severity, line, column and message', () => {
  const cases = [
    ['prog.a: Warning! At 3 14 : Duplicated Identifier: door', ['prog.a', 'Warning', 3, 14, 'Duplicated Identifier: door']],
    ['main.a: Error! At 2 2 : Syntax Error.', ['main.a', 'Error', 2, 2, 'Syntax Error.']],
    // System messages keep their own leading blank.
    [
      'main.a: Error! At 2 2 :  SYNTAX ERROR while lexing character " " after seeing "!".',
      ['main.a', 'Error', 2, 2, 'SYNTAX ERROR while lexing character " " after seeing "!".'],
    ],
    [
      'sub/prog.a: Error! At 1 1 :  The option "-mw" requires a number following it.',
      ['sub/prog.a', 'Error', 1, 1, 'The option "-mw" requires a number following it.'],
    ],
    ['lib.a: Note! At 120 33 : x', ['lib.a', 'Note', 120, 33, 'x']],
    ['a.a: Fatal Error! At 7 1 : stop', ['a.a', 'Fatal Error', 7, 1, 'stop']],
    // The file name ends at the first severity word; the message may repeat the shape.
    [
      'C:\\game\\q.a: Error! At 4 9 : Undeclared identifier "b: Error! At 1 1 : c"',
      ['C:\\game\\q.a', 'Error', 4, 9, 'Undeclared identifier "b: Error! At 1 1 : c"'],
    ],
    ['my script.a: Warning! At 1 21 : File not found: missing.a', ['my script.a', 'Warning', 1, 21, 'File not found: missing.a']],
  ];
  for (const [line, [file, severity, l, column, message]] of cases) {
    assert.deepEqual(read(line), { file, severity, line: l, column, message }, line);
  }
});

test('lines that are not diagnostics of a file are ignored', () => {
  const lines = [
    ' : Error! At 0 0 :  No input file specified.', // before any file is open: no place to show it
    '\tUsing default error message.',
    '',
    'Successfully Parsed.',
    'Opening: quest_items.a',
    '7 warnings, 0 errors.',
    'Maximim number of errors of 2 reached. Aborting...',
    'prog.a: Hint! At 1 1 : no such severity',
    'prog.a: Error! At x 1 : no line',
  ];
  for (const line of lines) assert.equal(read(line), null, JSON.stringify(line));
});

test('severity words are ones VS Code understands', () => {
  // VS Code reads "Error", "Warning" and "Note" itself and falls back to the
  // matcher's own severity for anything else ("Fatal Error").
  assert.equal(matcher.severity, 'error');
  assert.equal(matcher.pattern.severity, 2);
  for (const word of ['Note', 'Warning', 'Error', 'Fatal Error']) {
    assert.equal(read(`f.a: ${word}! At 1 1 : m`).severity, word);
  }
});

test('every diagnostic line that varnc printed in the golden cases is read back exactly', () => {
  const casesDir = path.join(repoDir, 'tests', 'golden', 'cases');
  let diagnostics = 0;
  for (const name of fs.readdirSync(casesDir)) {
    const stdoutFile = path.join(casesDir, name, 'expected_stdout');
    if (!fs.existsSync(stdoutFile)) continue;
    for (const line of fs.readFileSync(stdoutFile, 'utf8').split('\n')) {
      const shape = /^(.*?): (Note|Warning|Error|Fatal Error)! At (\d+) (\d+) : /.exec(line);
      const got = read(line);
      if (!shape || shape[1] === ' ') {
        assert.equal(got, null, `${name}: ${JSON.stringify(line)}`);
        continue;
      }
      diagnostics++;
      assert.ok(got, `${name}: not matched: ${JSON.stringify(line)}`);
      const rebuilt = `${got.file}: ${got.severity}! At ${got.line} ${got.column} : `;
      assert.ok(line.startsWith(rebuilt), `${name}: ${JSON.stringify(line)}`);
      assert.equal(got.message, line.slice(rebuilt.length).trimStart(), `${name}: ${JSON.stringify(line)}`);
    }
  }
  assert.ok(diagnostics >= 10, `only ${diagnostics} diagnostic lines found in the golden cases`);
});
