// Shared set-up for the editor tests: loads the VARN grammar (and a C++
// stand-in for user-function bodies) into the TextMate engine VS Code uses,
// and tokenizes text into (text, scopes) pairs.
'use strict';
const fs = require('node:fs');
const path = require('node:path');

const extensionDir = path.resolve(__dirname, '..');
const repoDir = path.resolve(extensionDir, '..', '..');

function requireEngine(name) {
  try {
    return require(name);
  } catch (err) {
    throw new Error(`${name} is not installed: run scripts/setup.sh (npm ci in editors/vscode)\n${err.message}`);
  }
}

const vsctm = requireEngine('vscode-textmate');
const oniguruma = requireEngine('vscode-oniguruma');

const grammarFiles = {
  'source.varn': path.join(extensionDir, 'syntaxes', 'varn.tmLanguage.json'),
  'source.cpp': path.join(__dirname, 'fixtures', 'cpp-stub.tmLanguage.json'),
};

let grammarPromise;

// The VARN grammar, loaded once per test file.
function loadGrammar() {
  if (!grammarPromise) {
    const wasmPath = require.resolve('vscode-oniguruma/release/onig.wasm');
    const onigLib = oniguruma.loadWASM(fs.readFileSync(wasmPath).buffer).then(() => ({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (s) => new oniguruma.OnigString(s),
    }));
    const registry = new vsctm.Registry({
      onigLib,
      loadGrammar: async (scopeName) => {
        const file = grammarFiles[scopeName];
        if (!file) return null;
        return vsctm.parseRawGrammar(fs.readFileSync(file, 'utf8'), file);
      },
    });
    grammarPromise = registry.loadGrammar('source.varn');
  }
  return grammarPromise;
}

// Tokenizes text; returns one array per line of { text, scopes } tokens.
async function tokenize(text) {
  const grammar = await loadGrammar();
  let stack = vsctm.INITIAL;
  return text.split('\n').map((line) => {
    const result = grammar.tokenizeLine(line, stack);
    stack = result.ruleStack;
    return result.tokens.map((t) => ({
      text: line.substring(t.startIndex, t.endIndex),
      scopes: t.scopes,
    }));
  });
}

// The innermost scope of every token, as "text => scope" lines (easy to diff).
function describe(lines) {
  return lines.flat().filter((t) => t.text.trim() !== '').map((t) => `${t.text} => ${t.scopes[t.scopes.length - 1]}`);
}

// Every keyword form of the compiler's token table, in lower case.
function keywordForms() {
  const def = fs.readFileSync(path.join(repoDir, 'compiler', 'frontend', 'tokens.def'), 'utf8');
  const forms = [];
  for (const m of def.matchAll(/^VARN_KEYWORD(?:_FORM)?\(\s*\d+\s*,\s*\w+\s*,\s*"([^"]+)"\s*\)/gm)) {
    forms.push(m[1]);
  }
  return forms;
}

module.exports = { extensionDir, repoDir, loadGrammar, tokenize, describe, keywordForms };
