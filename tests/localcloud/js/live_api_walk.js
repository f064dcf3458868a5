'use strict';
// Holds a live tutor conversation with localcloud through the public live API client, so the
// live socket speaks the service's wire format and not only our client's reading of it. The
// token comes the way the app gets it: a learner signed in with the user-pool SDK runs the
// app's own StartTutorSession document.
//   node live_api_walk.js <localcloud program> <client source folder>
const assert = require('assert/strict');
const { GoogleGenAI, Modality } = require('@google/genai');
const pool = require('@aws-sdk/client-cognito-identity-provider');
const { clientDocuments } = require('./client_documents');
const { startStandIn, runSteps } = require('./stand_in');

const GREETING_DE = 'Hallo! Schön, dich zu sehen. Worüber möchtest du heute sprechen?';
const HEARD_DE = 'Ich möchte über Reisen sprechen.';
const REPLY_DE = 'Sehr gut! Erzähl mir mehr davon.';
const OUTPUT_RATE = 24000;
const WAIT_MS = 20000;

function startTutorSessionDocument(sourceRoot) {
  const found = clientDocuments(sourceRoot).filter((d) => /^\s*mutation StartTutorSession\b/.test(d.text));
  assert.equal(found.length, 1, 'the client has one StartTutorSession document');
  return found[0].text;
}

// A live session whose server messages queue up until a step takes them.
async function openLive(baseUrl, token) {
  const messages = [];
  let wake = () => {};
  let closed;
  const ai = new GoogleGenAI({ apiKey: token, httpOptions: { baseUrl, apiVersion: 'v1alpha' } });
  const session = await ai.live.connect({
    model: 'gemini-2.5-flash-native-audio-preview-09-2025',
    config: { responseModalities: [Modality.AUDIO], outputAudioTranscription: {}, sessionResumption: {} },
    callbacks: {
      onmessage: (message) => { messages.push(message); wake(); },
      onclose: (event) => { closed = event; wake(); },
    },
  });
  // Takes messages until one satisfies `last`, and gives all of them.
  const until = async (last) => {
    const taken = [];
    const deadline = Date.now() + WAIT_MS;
    for (;;) {
      while (messages.length) {
        const message = messages.shift();
        taken.push(message);
        if (last(message)) return taken;
      }
      if (closed) assert.fail(`the socket closed (${closed.code} ${closed.reason})`);
      const left = deadline - Date.now();
      if (left <= 0) assert.fail(`no such message within ${WAIT_MS} ms; got ${JSON.stringify(taken).slice(0, 400)}`);
      await new Promise((resolve) => { wake = resolve; setTimeout(resolve, left); });
    }
  };
  return { session, until };
}

async function main() {
  const [program, sourceRoot] = process.argv.slice(2);
  const document = startTutorSessionDocument(sourceRoot);
  const cloud = await startStandIn(program);
  const users = new pool.CognitoIdentityProviderClient({
    region: 'local-1',
    endpoint: `${cloud.baseUrl}/userpool`,
    credentials: { accessKeyId: 'unused', secretAccessKey: 'unused' },
    maxAttempts: 1,
  });
  const email = 'live.learner@example.com';
  const password = 'live-Password-1';
  let idToken;
  let liveToken;
  let live;

  const ok = await runSteps([
    ['a learner signs up and in', async () => {
      await users.send(new pool.SignUpCommand({ ClientId: cloud.clientId, Username: email, Password: password }));
      const { messages } = await cloud.hook('outbox', { email });
      await users.send(new pool.ConfirmSignUpCommand({
        ClientId: cloud.clientId, Username: email, ConfirmationCode: messages[messages.length - 1].code,
      }));
      const answer = await users.send(new pool.InitiateAuthCommand({
        ClientId: cloud.clientId, AuthFlow: 'USER_PASSWORD_AUTH',
        AuthParameters: { USERNAME: email, PASSWORD: password },
      }));
      idToken = answer.AuthenticationResult.IdToken;
    }],
    ['StartTutorSession gives the live token', async () => {
      const answer = await fetch(`${cloud.baseUrl}/graphql`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', Authorization: idToken },
        body: JSON.stringify({
          query: document,
          variables: { mode: 'free', correctionMode: true, targetLanguage: 'de', sourceLanguage: 'en',
                       cefrLevel: 'A2', voiceName: 'Puck' },
        }),
      });
      const body = await answer.json();
      assert.equal(answer.status, 200, JSON.stringify(body));
      assert.equal(body.errors, undefined, JSON.stringify(body.errors));
      const session = JSON.parse(body.data.startTutorSession);
      liveToken = session.geminiClientToken;
      assert.equal(typeof liveToken, 'string');
      assert.ok(Date.parse(session.expiresAt) > Date.now(), session.expiresAt);
    }],
    ['setupComplete arrives', async () => {
      live = await openLive(cloud.baseUrl, liveToken);
      assert.ok(live.session.setupComplete);
      const [first] = await live.until(() => true);
      assert.ok(first.setupComplete, JSON.stringify(first));
    }],
    ['the greeting turn brings its transcription, speech and a resumption handle', async () => {
      live.session.sendClientContent({ turns: [{ role: 'user', parts: [{ text: '' }] }], turnComplete: true });
      const turn = await live.until((message) => message.serverContent && message.serverContent.turnComplete);
      const transcript = turn.map((m) => m.serverContent?.outputTranscription?.text ?? '').join('');
      assert.equal(transcript, GREETING_DE);
      const parts = turn.flatMap((m) => m.serverContent?.modelTurn?.parts ?? []);
      assert.ok(parts.length > 0, 'the turn has speech');
      let bytes = 0;
      for (const part of parts) {
        assert.equal(part.inlineData.mimeType, `audio/pcm;rate=${OUTPUT_RATE}`);
        bytes += Buffer.from(part.inlineData.data, 'base64').length;
      }
      // 16-bit samples, and more than half a second of them.
      assert.equal(bytes % 2, 0);
      assert.ok(bytes > OUTPUT_RATE, `${bytes} bytes of speech`);
      const [update] = (await live.until((m) => m.sessionResumptionUpdate)).slice(-1);
      assert.equal(update.sessionResumptionUpdate.resumable, true);
      assert.ok(update.sessionResumptionUpdate.newHandle);
    }],
    ['a spoken turn is transcribed, scored through tool calls and answered', async () => {
      // A second of a 220 Hz tone, then a second of silence, in 20 ms chunks.
      for (let chunk = 0; chunk < 100; chunk += 1) {
        const pcm = Buffer.alloc(640);
        if (chunk < 50) {
          for (let index = 0; index < 320; index += 1) {
            const t = (chunk * 320 + index) / 16000;
            pcm.writeInt16LE(Math.round(8000 * Math.sin(2 * Math.PI * 220 * t)), index * 2);
          }
        }
        live.session.sendRealtimeInput({ audio: { data: pcm.toString('base64'), mimeType: 'audio/pcm;rate=16000' } });
      }
      const heard = await live.until((m) => m.toolCall);
      const words = heard.map((m) => m.serverContent?.inputTranscription?.text ?? '').join('');
      assert.equal(words, HEARD_DE);
      const calls = heard[heard.length - 1].toolCall.functionCalls;
      assert.deepEqual(calls.map((c) => c.name), [
        'recordLanguageTip', 'provideSuggestions', 'recordSpeechScore', 'recordFluencyAssessment',
        'awardXp', 'showEncouragement', 'recordLevelEstimate',
      ]);
      live.session.sendToolResponse({
        functionResponses: calls.map((c) => ({ id: c.id, name: c.name, response: { result: 'ok' } })),
      });
      const turn = await live.until((message) => message.serverContent && message.serverContent.turnComplete);
      const transcript = turn.map((m) => m.serverContent?.outputTranscription?.text ?? '').join('');
      assert.equal(transcript, REPLY_DE);
      live.session.close();
    }],
    ['a token localcloud did not issue is refused before setup', async () => {
      const forged = `auth_tokens/${'0'.repeat(64)}`;
      await assert.rejects(openLive(cloud.baseUrl, forged), /closed before setup completed \(code 1008\): Unauthorized/);
    }],
  ]);
  await cloud.stop();
  process.exit(ok ? 0 : 1);
}

main().catch((error) => { console.error(error); process.exit(1); });
