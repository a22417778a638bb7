// Scopes the VARN TextMate grammar gives to snippets, to every keyword of the
// compiler's token table and to the bundled example scripts.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { repoDir, extensionDir, tokenize, keywordForms } = require('./helpers');

const KEYWORD_SCOPE = /^(keyword|storage|constant\.language|variable\.language)\.[a-z.-]*varn$/;

// The tokens of all lines whose text is exactly `text`, in order.
function find(lines, text) {
  return lines.flat().filter((t) => t.text === text || (t.text.trim() === text && innermost(t) === 'source.varn'));
}

function innermost(token) {
  return token.scopes[token.scopes.length - 1];
}

// Each case lists [token text, expected innermost scope] for the nth
// occurrence of that text (counting repeats within the case).
const snippetCases = [
  {
    name: 'keywords in any letter case, long and short forms',
    src: 'NEXT Conversation\nNEXT CONV\nNEXT conv\nchoiceinfo CHINFO PrintPhrase userchoice',
    expect: [
      ['Conversation', 'storage.type.block.varn'],
      ['CONV', 'storage.type.block.varn'],
      ['conv', 'storage.type.block.varn'],
      ['choiceinfo', 'keyword.control.varn'],
      ['CHINFO', 'keyword.control.varn'],
      ['PrintPhrase', 'keyword.control.varn'],
      ['userchoice', 'keyword.control.varn'],
    ],
  },
  {
    name: 'names that contain keywords stay names',
    src: 'roomx = xroom + room_1 + _if + if2 + Foo + timer10 + userfuncs',
    expect: [
      ['roomx', 'source.varn'],
      ['xroom', 'source.varn'],
      ['room_1', 'source.varn'],
      ['_if', 'source.varn'],
      ['if2', 'source.varn'],
      ['timer10', 'source.varn'],
      ['userfuncs', 'source.varn'],
    ],
  },
  {
    name: 'block heads name their block, but CHECK is no name',
    src: 'ROOM hall\nSECTION CHECK (TRUE)\nCONV talk CHECK (x > 1)\nROOM CHECK (y) CALL z',
    expect: [
      ['hall', 'entity.name.section.varn'],
      ['CHECK', 'keyword.control.varn'],
      ['talk', 'entity.name.section.varn'],
      ['TRUE', 'constant.language.boolean.varn'],
    ],
  },
  {
    name: 'strings have no escapes and may span lines',
    src: 'PRINT ("a\\") + x\nPRINT (\'say "hi"\')\nPRINT ("one\ntwo IF") IF',
    expect: [
      ['a\\', 'string.quoted.double.varn'],
      ['x', 'source.varn'],
      ['say "hi"', 'string.quoted.single.varn'],
      ['two IF', 'string.quoted.double.varn'],
      ['IF', 'keyword.control.varn'],
    ],
  },
  {
    name: 'a tab inside a string is marked as an error',
    src: 'PRINT ("a\tb")',
    expect: [['\t', 'invalid.illegal.character.varn']],
  },
  {
    name: 'line and block comments; block comments do not nest',
    src: 'x = 1 // IF "no string"\n/* IF\n END */ IF\n/* a /* b */ c',
    expect: [
      [' IF "no string"', 'comment.line.double-slash.varn'],
      [' IF', 'comment.block.varn'],
      [' END ', 'comment.block.varn'],
      ['IF', 'keyword.control.varn'],
      ['c', 'source.varn'],
    ],
  },
  {
    name: 'numbers are digit runs; ranges and dots split them',
    src: 'a[1..5] = 1.5 + x12',
    expect: [
      ['1', 'constant.numeric.integer.decimal.varn'],
      ['..', 'keyword.operator.range.varn'],
      ['5', 'constant.numeric.integer.decimal.varn'],
      ['.', 'punctuation.accessor.varn'],
      ['x12', 'source.varn'],
    ],
  },
  {
    name: 'operators, including both spellings of not-equal',
    src: 'IF (x<>y OR x!=y) THEN x++\ny -= 2; --z',
    expect: [
      ['<>', 'keyword.operator.comparison.varn'],
      ['!=', 'keyword.operator.comparison.varn'],
      ['OR', 'keyword.operator.word.varn'],
      ['++', 'keyword.operator.increment-decrement.varn'],
      ['-', 'keyword.operator.arithmetic.varn'],
      ['=', 'keyword.operator.assignment.varn'],
      [';', 'punctuation.terminator.ignored.varn'],
      ['--', 'keyword.operator.increment-decrement.varn'],
    ],
  },
  {
    name: 'characters no token starts with are errors',
    src: 'a ! b $ c @ d ~ e ? f',
    expect: [
      ['!', 'invalid.illegal.character.varn'],
      ['$', 'invalid.illegal.character.varn'],
      ['@', 'invalid.illegal.character.varn'],
      ['~', 'invalid.illegal.character.varn'],
      ['?', 'invalid.illegal.character.varn'],
    ],
  },
  {
    name: 'include directives in any case, path on the next line, no tab',
    src: '#INCLUDE "lib/a.a"\n#include\n  "next.a"\n#include\t"tab.a"',
    expect: [
      ['INCLUDE', 'keyword.control.directive.include.varn'],
      ['lib/a.a', 'string.quoted.double.include.varn'],
      ['include', 'keyword.control.directive.include.varn'],
      ['next.a', 'string.quoted.double.include.varn'],
      ['#', 'invalid.illegal.character.varn', 2],
      ['tab.a', 'string.quoted.double.varn'],
    ],
  },
  {
    name: 'compile-time messages',
    src: '!!"Building %1 items" x\n!!"unterminated',
    expect: [
      ['!!', 'keyword.control.directive.message.varn'],
      ['Building %1 items', 'string.quoted.double.message.varn'],
      ['x', 'source.varn'],
      ['!!"unterminated', 'invalid.illegal.message.varn'],
    ],
  },
  {
    name: 'userfunc( and userfunc+ are names; a block word inside a line names nothing',
    src: 'userfunc(1)\nx = userfunc+1\nCLEAR PHRASE EXIT',
    expect: [
      ['userfunc', 'source.varn'],
      ['userfunc', 'source.varn', 1],
      ['EXIT', 'keyword.control.varn'],
    ],
  },
];

test('snippets', async (t) => {
  for (const c of snippetCases) {
    await t.test(c.name, async () => {
      const lines = await tokenize(c.src);
      for (const [text, scope, nth = 0] of c.expect) {
        const tokens = find(lines, text);
        assert.ok(tokens.length > nth, `no token ${JSON.stringify(text)} (#${nth}) in ${JSON.stringify(c.src)}`);
        assert.equal(innermost(tokens[nth]), scope, `scope of ${JSON.stringify(text)} (#${nth})`);
      }
    });
  }
});

test('user functions', async (t) => {
  const embedded = (tok) => tok.scopes.includes('meta.embedded.block.cpp');

  await t.test('header, C++ body and terminator', async () => {
    const lines = await tokenize(
      'UserFunc Heal ( INT amount , string who )\n  if (amount) // heal\n    Res = 1; END USERFUNC\nDEF FLAG f',
    );
    assert.equal(innermost(find(lines, 'UserFunc')[0]), 'storage.type.function.userfunc.varn');
    assert.equal(innermost(find(lines, 'Heal')[0]), 'entity.name.function.varn');
    assert.equal(innermost(find(lines, 'INT')[0]), 'storage.type.varn');
    assert.equal(innermost(find(lines, 'amount')[0]), 'variable.parameter.varn');
    assert.equal(innermost(find(lines, 'who')[0]), 'variable.parameter.varn');
    const cppIf = find(lines, 'if')[0];
    assert.ok(embedded(cppIf) && innermost(cppIf) === 'keyword.control.cpp', 'body goes to the C++ grammar');
    assert.equal(innermost(find(lines, '// heal')[0]), 'comment.line.double-slash.cpp');
    assert.equal(innermost(find(lines, 'END')[0]), 'keyword.control.end.varn');
    assert.equal(innermost(find(lines, 'FLAG')[0]), 'storage.type.varn');
    assert.ok(!embedded(find(lines, 'FLAG')[0]));
  });

  await t.test('an unclosed C++ comment or string cannot hide the terminator', async () => {
    for (const opener of ['/* open', '"open']) {
      const lines = await tokenize(`userfunc f\n  ${opener}\nend userfunc\nROOM r`);
      assert.equal(innermost(find(lines, 'end')[0]), 'keyword.control.end.varn', opener);
      assert.equal(innermost(find(lines, 'ROOM')[0]), 'storage.type.block.varn', opener);
    }
  });

  await t.test('EEND USERFUNC does not end the body; an empty body does', async () => {
    let lines = await tokenize('userfunc f\n  x = EEND USERFUNC;\nEND USERFUNC\nROOM r');
    assert.ok(embedded(lines[1][0]), 'EEND USERFUNC stays in the body');
    assert.equal(innermost(find(lines, 'ROOM')[0]), 'storage.type.block.varn');
    lines = await tokenize('userfunc f()\nEND USERFUNC\nROOM r');
    assert.equal(innermost(find(lines, 'END')[0]), 'keyword.control.end.varn');
    assert.equal(innermost(find(lines, 'ROOM')[0]), 'storage.type.block.varn');
  });
});

test('every keyword form of the token table is a keyword in any case', async () => {
  const forms = keywordForms();
  assert.ok(forms.length > 100, `read ${forms.length} keyword forms from tokens.def`);
  for (const form of forms) {
    const capitalised = form[0].toUpperCase() + form.slice(1);
    for (const spelling of [form, form.toUpperCase(), capitalised]) {
      const [line] = await tokenize(`x ${spelling} y`);
      const token = line.find((t) => t.text === spelling);
      assert.ok(token, `${spelling} is not one token`);
      assert.match(innermost(token), KEYWORD_SCOPE, `${spelling}`);
    }
  }
});

test('the grammar knows no keyword that the token table lacks', () => {
  const grammar = JSON.parse(fs.readFileSync(path.join(extensionDir, 'syntaxes', 'varn.tmLanguage.json'), 'utf8'));
  const forms = new Set(keywordForms());
  const words = [];
  for (const rule of grammar.repository.keywords.patterns) {
    const m = /^\(\?i\)\\b\(([a-z0-9|]+)\)\\b$/.exec(rule.match);
    assert.ok(m, `unexpected keyword pattern ${rule.match}`);
    words.push(...m[1].split('|'));
  }
  assert.deepEqual(words.filter((w) => !forms.has(w)), []);
  assert.equal(new Set(words).size, words.length, 'a keyword is listed twice');
  assert.deepEqual([...forms].filter((f) => !words.includes(f)), []);
});

test('bundled examples', async (t) => {
  for (const file of ['quest.a', 'quest_items.a']) {
    await t.test(`${file} has no error tokens`, async () => {
      const lines = await tokenize(fs.readFileSync(path.join(repoDir, 'examples', file), 'utf8'));
      const bad = lines.flat().filter((tok) => tok.scopes.some((s) => s.startsWith('invalid.')));
      assert.deepEqual(bad, []);
    });
  }

  await t.test('quest.a scopes', async () => {
    const lines = await tokenize(fs.readFileSync(path.join(repoDir, 'examples', 'quest.a'), 'utf8'));
    assert.equal(innermost(find(lines, 'quest_items.a')[0]), 'string.quoted.double.include.varn');
    assert.equal(innermost(find(lines, 'stranger')[0]), 'string.quoted.double.varn');
    assert.equal(innermost(find(lines, '30')[0]), 'constant.numeric.integer.decimal.varn');
    assert.equal(innermost(find(lines, 'TIMER')[0]), 'variable.language.timer.varn');
    const body = lines.find((l) => l.some((tok) => tok.text.includes('Res = amount')));
    assert.ok(body.every((tok) => tok.scopes.includes('meta.embedded.block.cpp')), 'Heal body is C++');
    // The line after END USERFUNC is VARN again.
    assert.equal(innermost(find(lines, 'cellar')[0]), 'entity.name.section.varn');
    const comments = lines.flat().filter((tok) => innermost(tok).startsWith('comment.line'));
    assert.ok(comments.length >= 4, 'header comments are comments');
  });
});
