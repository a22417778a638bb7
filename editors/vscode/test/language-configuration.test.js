// Folding markers and indentation rules of the language configuration, run on
// the example scripts and on lines that must not open or close a block.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { repoDir, extensionDir } = require('./helpers');

const config = JSON.parse(fs.readFileSync(path.join(extensionDir, 'language-configuration.json'), 'utf8'));
// VS Code builds these as JavaScript RegExps without flags.
const start = new RegExp(config.folding.markers.start);
const end = new RegExp(config.folding.markers.end);
const increase = new RegExp(config.indentationRules.increaseIndentPattern);
const decrease = new RegExp(config.indentationRules.decreaseIndentPattern);

// Folded regions as [first line, last line], 1-based, pairing markers like VS Code.
function regions(text) {
  const open = [];
  const found = [];
  text.split('\n').forEach((line, i) => {
    if (start.test(line)) open.push(i + 1);
    else if (end.test(line) && open.length) found.push([open.pop(), i + 1]);
  });
  return found.sort((a, b) => a[0] - b[0]);
}

function lineOf(text, needle) {
  return text.split('\n').findIndex((l) => l.includes(needle)) + 1;
}

test('blocks of the example scripts fold from head to END', () => {
  const quest = fs.readFileSync(path.join(repoDir, 'examples', 'quest.a'), 'utf8');
  const expected = [
    ['userfunc Heal', 'END USERFUNC'],
    ['ROOM cellar', 'END ROOM'],
    ['CONV search', 'END CONV'],
    ['INITIAL', 'END INITIAL'],
  ].map(([a, b]) => {
    const first = lineOf(quest, a);
    const last = first + lineOf(quest.split('\n').slice(first - 1).join('\n'), b) - 1;
    return [first, last];
  });
  const got = regions(quest);
  for (const region of expected) assert.ok(got.some((r) => r[0] === region[0] && r[1] === region[1]), `${region}`);
  // Every ROOM, CONV and PHRASE of the example is a region.
  assert.equal(got.length, 9, JSON.stringify(got));

  const items = fs.readFileSync(path.join(repoDir, 'examples', 'quest_items.a'), 'utf8');
  assert.deepEqual(regions(items), [[2, 6]]); // DEF OBJECT key BEGIN ... END; the one-line PHRASE folds nothing
});

test('markers in any case, and lines that are no block heads or ends', () => {
  assert.deepEqual(regions('conversation talk check (1)\n  x = 1\nend Conversation'), [[1, 3]]);
  assert.deepEqual(regions('Section Check (TRUE)\n  DEF FLAG a\nEnd Section'), [[1, 3]]);
  for (const line of ['ROOM CHECK (a) CALL b', '  NEXT CONV', 'CLEAR PHRASE', 'PHRASE p() x = 1 END PHRASE', 'roomy = 1', '// ROOM hall']) {
    assert.ok(!start.test(line), line);
  }
  for (const line of ['END IF', 'END FOR', 'END SWITCH', 'ENDING = 1', 'x = 1 END ROOM']) {
    assert.ok(!end.test(line), line);
  }
  // IF blocks nested in a conversation do not steal its END.
  assert.deepEqual(regions('CONV c CHECK (1)\n  IF (x)\n    y = 1\n  END IF\nEND CONV'), [[1, 5]]);
});

test('indentation follows blocks but not one-line forms', () => {
  for (const line of ['ROOM hall', '  IF (x > 1)', 'SWITCH (x)', 'DEF OBJECT key BEGIN', 'ELSE', 'userfunc f(INT a)']) {
    assert.ok(increase.test(line), line);
  }
  for (const line of ['IF (x) THEN EXIT', 'FOR (i = 0, i < 3, i++) x++ END FOR', 'ROOM CHECK (a) CALL b', 'x = 1']) {
    assert.ok(!increase.test(line), line);
  }
  for (const line of ['END ROOM', '  end if', 'ELSE']) assert.ok(decrease.test(line), line);
  assert.ok(!decrease.test('ENDING = 1'));
});
