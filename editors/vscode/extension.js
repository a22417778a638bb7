// VS Code side of the VARN extension: a "varn" task type that runs varnc on
// the open script, its output read by the $varnc problem matcher. Grammar,
// language configuration and matcher are plain contributions in package.json.
'use strict';
const vscode = require('vscode');

const TASK_TYPE = 'varn';
const PROBLEM_MATCHER = '$varnc';

// varnc takes any argument that starts with "-" as an option, so a script
// whose name starts with one is passed as "./-name.a".
function scriptArgument(file) {
  return file.startsWith('-') ? `./${file}` : file;
}

// The task for one definition ({ type: "varn", file?, args? }). It runs in the
// folder of the open file, since varnc opens includes relative to its working
// directory; ProcessExecution passes arguments without a shell.
function buildTask(definition, scope) {
  const config = vscode.workspace.getConfiguration('varn');
  const compiler = config.get('compilerPath') || 'varnc';
  const options = Array.isArray(definition.args) ? definition.args : config.get('compilerArguments') || [];
  const file = definition.file || './${fileBasename}';
  const execution = new vscode.ProcessExecution(compiler, [...options, scriptArgument(file)], {
    cwd: '${fileDirname}',
  });
  const name = definition.file ? `compile ${definition.file}` : 'compile current file';
  const task = new vscode.Task(definition, scope ?? vscode.TaskScope.Workspace, name, 'varnc', execution, [
    PROBLEM_MATCHER,
  ]);
  task.group = vscode.TaskGroup.Build;
  return task;
}

const taskProvider = {
  provideTasks() {
    return [buildTask({ type: TASK_TYPE })];
  },
  resolveTask(task) {
    if (task.definition.type !== TASK_TYPE) return undefined;
    return buildTask(task.definition, task.scope);
  },
};

function activate(context) {
  context.subscriptions.push(vscode.tasks.registerTaskProvider(TASK_TYPE, taskProvider));
}

function deactivate() {}

module.exports = { activate, deactivate, TASK_TYPE, PROBLEM_MATCHER };
