'use strict';
// Ten clients post 100 MB bodies at once, first with a declared length and then chunked;
// localcloud's peak memory must stay under 200 MB and every client must get its refusal.
//   node memory_under_large_bodies.js <localcloud program>
const assert = require('assert/strict');
const fs = require('fs');
const net = require('net');
const { startStandIn, runSteps } = require('./stand_in');

const CLIENTS = 10;
const BODY_BYTES = 100 * 1024 * 1024;
const LIMIT_BYTES = 200 * 1024 * 1024;
const PIECE = Buffer.alloc(1024 * 1024, 0x61);

function peakMemoryBytes(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  const match = /VmHWM:\s+(\d+) kB/.exec(status);
  return Number(match[1]) * 1024;
}

// Sends one large body and resolves with what the server answered.
function postLargeBody(port, path, chunked) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1');
    let answer = '';
    let sent = 0;
    let done = false;
    const finish = () => { if (!done) { done = true; socket.destroy(); resolve(answer); } };
    const timer = setTimeout(finish, 30000);
    socket.on('data', (chunk) => { answer += chunk.toString('latin1'); });
    socket.on('error', () => {});
    socket.on('close', () => { clearTimeout(timer); finish(); });
    const pump = () => {
      while (!done && sent < BODY_BYTES) {
        sent += PIECE.length;
        const frame = chunked
          ? Buffer.concat([Buffer.from(`${PIECE.length.toString(16)}\r\n`), PIECE, Buffer.from('\r\n')])
          : PIECE;
        if (!socket.write(frame)) { socket.once('drain', pump); return; }
      }
      if (!done && chunked) socket.write('0\r\n\r\n');
    };
    socket.on('connect', () => {
      const head = chunked ? 'Transfer-Encoding: chunked' : `Content-Length: ${BODY_BYTES}`;
      socket.write(`POST ${path} HTTP/1.1\r\nHost: 127.0.0.1\r\n${head}\r\n\r\n`);
      pump();
    });
  });
}

async function main() {
  const cloud = await startStandIn(process.argv[2]);
  const port = Number(new URL(cloud.baseUrl).port);
  const paths = ['/graphql', '/userpool', '/__test/reset', '/nowhere', '/oauth2/token'];
  const round = (chunked) => async () => {
    const answers = await Promise.all(
      Array.from({ length: CLIENTS }, (_, i) => postLargeBody(port, paths[i % paths.length], chunked)));
    const peak = peakMemoryBytes(cloud.child.pid);
    console.log(`peak memory so far: ${(peak / 1048576).toFixed(1)} MB`);
    assert.ok(peak < LIMIT_BYTES, `peak memory ${peak} bytes`);
    for (const answer of answers) assert.match(answer, /^HTTP\/1\.1 413 /);
  };
  const ok = await runSteps([
    ['ten bodies of declared length', round(false)],
    ['ten chunked bodies', round(true)],
    ['still answering', async () => {
      const answer = await fetch(`${cloud.baseUrl}/__test/reset`, { method: 'POST', body: '{}' });
      assert.equal(answer.status, 200);
    }],
  ]);
  await cloud.stop();
  process.exit(ok ? 0 : 1);
}

main().catch((error) => { console.error(error); process.exit(1); });
