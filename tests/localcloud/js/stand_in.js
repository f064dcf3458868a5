'use strict';
// Starts the localcloud program on a free loopback port with its test hooks, in a fresh data
// folder, and stops it again.
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

async function startStandIn(program) {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'localcloud-js-'));
  const child = spawn(program, ['--port', '0', '--data-dir', dataDir, '--test-hooks'],
                      { stdio: ['ignore', 'pipe', 'inherit'] });
  const baseUrl = await new Promise((resolve, reject) => {
    let output = '';
    const timer = setTimeout(() => reject(new Error('localcloud did not start')), 15000);
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const match = /localcloud listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(output);
      if (match) { clearTimeout(timer); resolve(match[1]); }
    });
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`localcloud exited: ${code}`)); });
  });
  child.stdout.resume();
  const read = (name) => fs.readFileSync(path.join(dataDir, name), 'utf8').trim();
  return {
    child,
    baseUrl,
    clientId: read('user-pool-client-id'),
    userPoolId: read('user-pool-id'),
    async hook(name, body) {
      const answer = await fetch(`${baseUrl}/__test/${name}`, { method: 'POST', body: JSON.stringify(body) });
      if (!answer.ok) throw new Error(`test hook ${name}: HTTP ${answer.status}`);
      return answer.json();
    },
    async stop() {
      const exited = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGTERM');
      await exited;
      fs.rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

// Runs named steps in order and closes with the "N passed, N failed" line.
async function runSteps(steps) {
  let passed = 0;
  let failed = 0;
  for (const [name, step] of steps) {
    try {
      await step();
      passed++;
      console.log(`ok ${name}`);
    } catch (error) {
      failed++;
      console.log(`not ok ${name}\n  ${error && error.stack ? error.stack : error}`);
    }
  }
  console.log(`${passed} passed, ${failed} failed`);
  return failed === 0;
}

module.exports = { startStandIn, runSteps };
