// The extension manifest and the varn task provider, run against a small
// stand-in for the vscode module.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const Module = require('node:module');
const { extensionDir } = require('./helpers');

const manifest = JSON.parse(fs.readFileSync(path.join(extensionDir, 'package.json'), 'utf8'));

// Records what the extension asks of VS Code.
function fakeVscode(settings) {
  const providers = {};
  return {
    providers,
    TaskScope: { Workspace: 'workspace' },
    TaskGroup: { Build: 'build' },
    ProcessExecution: class {
      constructor(process, args, options) {
        Object.assign(this, { process, args, options });
      }
    },
    Task: class {
      constructor(definition, scope, name, source, execution, problemMatchers) {
        Object.assign(this, { definition, scope, name, source, execution, problemMatchers });
      }
    },
    tasks: {
      registerTaskProvider(type, provider) {
        providers[type] = provider;
        return { dispose() {} };
      },
    },
    workspace: {
      getConfiguration(section) {
        assert.equal(section, 'varn');
        return { get: (key) => settings[key] };
      },
    },
  };
}

function loadExtension(settings = {}) {
  const vscode = fakeVscode(settings);
  const file = require.resolve(path.join(extensionDir, manifest.main));
  delete require.cache[file];
  const originalLoad = Module._load;
  Module._load = function (request, ...rest) {
    return request === 'vscode' ? vscode : originalLoad.call(this, request, ...rest);
  };
  try {
    const extension = require(file);
    const context = { subscriptions: [] };
    extension.activate(context);
    return { extension, vscode, context };
  } finally {
    Module._load = originalLoad;
  }
}

test('manifest paths and names fit together', () => {
  const { contributes } = manifest;
  const [language] = contributes.languages;
  assert.ok(language.extensions.includes('.a'));
  assert.ok(fs.existsSync(path.join(extensionDir, language.configuration)));
  const [grammar] = contributes.grammars;
  assert.equal(grammar.language, language.id);
  const grammarJson = JSON.parse(fs.readFileSync(path.join(extensionDir, grammar.path), 'utf8'));
  assert.equal(grammarJson.scopeName, grammar.scopeName);
  assert.ok(JSON.stringify(grammarJson).includes('"meta.embedded.block.cpp"'));
  assert.equal(grammar.embeddedLanguages['meta.embedded.block.cpp'], 'cpp');
  assert.ok(manifest.activationEvents.includes(`onLanguage:${language.id}`));
  const { extension } = loadExtension();
  assert.equal(extension.PROBLEM_MATCHER, `$${contributes.problemMatchers[0].name}`);
  assert.deepEqual(contributes.taskDefinitions.map((d) => d.type), [extension.TASK_TYPE]);
  // A workspace must not be able to choose the program the task starts.
  assert.equal(contributes.configuration.properties['varn.compilerPath'].scope, 'machine');
});

test('the provided task runs varnc on the open file in its folder', () => {
  const { vscode, context } = loadExtension();
  assert.equal(context.subscriptions.length, 1);
  const [task] = vscode.providers.varn.provideTasks();
  assert.equal(task.execution.process, 'varnc');
  assert.deepEqual(task.execution.args, ['./${fileBasename}']);
  assert.equal(task.execution.options.cwd, '${fileDirname}');
  assert.deepEqual(task.problemMatchers, ['$varnc']);
  assert.equal(task.group, 'build');
  assert.equal(task.scope, 'workspace');
});

test('settings and task definitions choose compiler, options and script', () => {
  const { vscode } = loadExtension({ compilerPath: '/opt/varn/varnc', compilerArguments: ['-max_errors', '50'] });
  const provider = vscode.providers.varn;
  const [task] = provider.provideTasks();
  assert.equal(task.execution.process, '/opt/varn/varnc');
  assert.deepEqual(task.execution.args, ['-max_errors', '50', './${fileBasename}']);

  const cases = [
    [{ file: 'quest.a' }, ['-max_errors', '50', 'quest.a']],
    [{ file: 'sub/main.a', args: ['-min_display', '0'] }, ['-min_display', '0', 'sub/main.a']],
    // Not taken for an option.
    [{ file: '-of.a', args: [] }, ['./-of.a']],
  ];
  for (const [definition, args] of cases) {
    const resolved = provider.resolveTask({ definition: { type: 'varn', ...definition }, scope: 'folder' });
    assert.deepEqual(resolved.execution.args, args, JSON.stringify(definition));
    assert.equal(resolved.scope, 'folder');
    assert.deepEqual(resolved.problemMatchers, ['$varnc']);
  }
  assert.equal(provider.resolveTask({ definition: { type: 'shell' } }), undefined);
});
