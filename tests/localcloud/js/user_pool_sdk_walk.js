'use strict';
// Walks localcloud's user pool with the public cloud SDK's own user-pool client, so the pool
// speaks the real protocol and not only our client's reading of it.
//   node user_pool_sdk_walk.js <localcloud program>
const assert = require('assert/strict');
const sdk = require('@aws-sdk/client-cognito-identity-provider');
const { startStandIn, runSteps } = require('./stand_in');

async function refusedWith(promise, name) {
  try {
    await promise;
  } catch (error) {
    assert.equal(error.name, name, `expected ${name}, got ${error.name}: ${error.message}`);
    return error;
  }
  assert.fail(`expected ${name}, but the call succeeded`);
}

async function main() {
  const cloud = await startStandIn(process.argv[2]);
  const pool = new sdk.CognitoIdentityProviderClient({
    region: 'local-1',
    endpoint: `${cloud.baseUrl}/userpool`,
    credentials: { accessKeyId: 'unused', secretAccessKey: 'unused' },
    maxAttempts: 1,
  });
  const send = (Command, input) => pool.send(new Command({ ClientId: cloud.clientId, ...input }));
  const sendWithToken = (Command, input) => pool.send(new Command(input));
  const lastCode = async (email, purpose) => {
    const { messages } = await cloud.hook('outbox', { email });
    const codes = messages.filter((message) => message.purpose === purpose);
    return codes.length ? codes[codes.length - 1].code : '';
  };
  const wrong = (code) => (code === '000000' ? '000001' : '000000');
  // A GraphQL call as the app makes it, with a token the SDK got from the pool.
  const graphql = async (token, query, variables) => {
    const answer = await fetch(`${cloud.baseUrl}/graphql`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: token },
      body: JSON.stringify({ query, variables }),
    });
    return { status: answer.status, body: await answer.json() };
  };
  const createProfile = async (token) => {
    const sub = JSON.parse(Buffer.from(token.split('.')[1], 'base64url')).sub;
    return graphql(token, 'mutation CreateUserProfile($input: CreateUserProfileInput!) { createUserProfile(input: $input) { id } }',
                   { input: { id: sub } });
  };
  const email = 'sdk.learner@example.com';
  let password = 'first-Password-1';
  let tokens;
  let refreshToken;

  const ok = await runSteps([
    ['sign-up', async () => {
      const answer = await send(sdk.SignUpCommand, {
        Username: email, Password: password,
        UserAttributes: [{ Name: 'email', Value: email }, { Name: 'given_name', Value: 'Ada' }],
      });
      assert.equal(answer.UserConfirmed, false);
      assert.match(answer.UserSub, /^[0-9a-f-]{36}$/);
      assert.equal(answer.CodeDeliveryDetails.DeliveryMedium, 'EMAIL');
    }],
    ['sign-up refusals', async () => {
      await refusedWith(send(sdk.SignUpCommand, { Username: email, Password: password }),
                        'UsernameExistsException');
      await refusedWith(send(sdk.SignUpCommand, { Username: 'other@example.com', Password: 'short' }),
                        'InvalidPasswordException');
      await refusedWith(send(sdk.SignUpCommand, { Username: 'not an address', Password: password }),
                        'InvalidParameterException');
    }],
    ['an unconfirmed user cannot sign in', async () => {
      await refusedWith(send(sdk.InitiateAuthCommand, {
        AuthFlow: 'USER_PASSWORD_AUTH', AuthParameters: { USERNAME: email, PASSWORD: password },
      }), 'UserNotConfirmedException');
    }],
    ['confirm with the e-mailed code', async () => {
      const code = await lastCode(email, 'signUp');
      await refusedWith(send(sdk.ConfirmSignUpCommand, { Username: email, ConfirmationCode: wrong(code) }),
                        'CodeMismatchException');
      await send(sdk.ConfirmSignUpCommand, { Username: email, ConfirmationCode: code });
      await refusedWith(send(sdk.ConfirmSignUpCommand, { Username: email, ConfirmationCode: code }),
                        'NotAuthorizedException');
      await refusedWith(send(sdk.ConfirmSignUpCommand, { Username: 'nobody@example.com', ConfirmationCode: code }),
                        'UserNotFoundException');
    }],
    ['password sign-in', async () => {
      await refusedWith(send(sdk.InitiateAuthCommand, {
        AuthFlow: 'USER_PASSWORD_AUTH', AuthParameters: { USERNAME: email, PASSWORD: 'wrong-password' },
      }), 'NotAuthorizedException');
      await refusedWith(send(sdk.InitiateAuthCommand, {
        AuthFlow: 'USER_PASSWORD_AUTH', AuthParameters: { USERNAME: 'nobody@example.com', PASSWORD: password },
      }), 'NotAuthorizedException');
      const answer = await send(sdk.InitiateAuthCommand, {
        AuthFlow: 'USER_PASSWORD_AUTH', AuthParameters: { USERNAME: email, PASSWORD: password },
      });
      tokens = answer.AuthenticationResult;
      refreshToken = tokens.RefreshToken;
      assert.equal(tokens.TokenType, 'Bearer');
      assert.equal(tokens.ExpiresIn, 3600);
      assert.ok(tokens.IdToken && tokens.AccessToken && refreshToken);
    }],
    ['GraphQL takes the tokens and answers its JSON scalars as JSON text', async () => {
      await cloud.hook('roadmapGeneration', { pollsUntilDone: 0 });
      const started = await graphql(tokens.IdToken,
        'mutation StartRoadmapGeneration($contextData: AWSJSON!) { startRoadmapGeneration(contextData: $contextData) }',
        { contextData: JSON.stringify({ targetLang: 'Spanish', cefrLevel: 'A1' }) });
      assert.equal(started.status, 200, JSON.stringify(started.body));
      const startText = started.body.data.startRoadmapGeneration;
      assert.equal(typeof startText, 'string');
      const { jobId } = JSON.parse(startText);
      const polled = await graphql(tokens.IdToken,
        'query GetRoadmapStatus($jobId: String!) { getRoadmapStatus(jobId: $jobId) }', { jobId });
      const statusText = polled.body.data.getRoadmapStatus;
      assert.equal(typeof statusText, 'string');
      const job = JSON.parse(statusText);
      assert.equal(job.status, 'COMPLETED');
      assert.equal(typeof job.roadmap, 'string');
      assert.ok(JSON.parse(job.roadmap).title);
    }],
    ['get user', async () => {
      const answer = await sendWithToken(sdk.GetUserCommand, { AccessToken: tokens.AccessToken });
      assert.equal(answer.Username, email);
      const attributes = Object.fromEntries(answer.UserAttributes.map((a) => [a.Name, a.Value]));
      assert.equal(attributes.email, email);
      assert.equal(attributes.email_verified, 'true');
      assert.equal(attributes.given_name, 'Ada');
      await refusedWith(sendWithToken(sdk.GetUserCommand, { AccessToken: tokens.IdToken }),
                        'NotAuthorizedException');
    }],
    ['refresh', async () => {
      const answer = await send(sdk.InitiateAuthCommand, {
        AuthFlow: 'REFRESH_TOKEN_AUTH', AuthParameters: { REFRESH_TOKEN: refreshToken },
      });
      assert.ok(answer.AuthenticationResult.AccessToken);
      assert.equal(answer.AuthenticationResult.RefreshToken, undefined);
      await refusedWith(send(sdk.InitiateAuthCommand, {
        AuthFlow: 'REFRESH_TOKEN_AUTH', AuthParameters: { REFRESH_TOKEN: 'not-a-token' },
      }), 'NotAuthorizedException');
    }],
    ['forgot and confirm password', async () => {
      await refusedWith(send(sdk.ForgotPasswordCommand, { Username: 'nobody@example.com' }),
                        'UserNotFoundException');
      const answer = await send(sdk.ForgotPasswordCommand, { Username: email });
      assert.equal(answer.CodeDeliveryDetails.AttributeName, 'email');
      const code = await lastCode(email, 'resetPassword');
      const next = 'second-Password-2';
      await refusedWith(send(sdk.ConfirmForgotPasswordCommand, { Username: email, ConfirmationCode: code, Password: 'short' }),
                        'InvalidPasswordException');
      await refusedWith(send(sdk.ConfirmForgotPasswordCommand, { Username: email, ConfirmationCode: wrong(code), Password: next }),
                        'CodeMismatchException');
      await send(sdk.ConfirmForgotPasswordCommand, { Username: email, ConfirmationCode: code, Password: next });
      await refusedWith(send(sdk.ConfirmForgotPasswordCommand, { Username: email, ConfirmationCode: code, Password: next }),
                        'ExpiredCodeException');
      password = next;
      // The new password ended the sessions of the old one.
      await refusedWith(send(sdk.InitiateAuthCommand, {
        AuthFlow: 'REFRESH_TOKEN_AUTH', AuthParameters: { REFRESH_TOKEN: refreshToken },
      }), 'NotAuthorizedException');
      tokens = (await send(sdk.InitiateAuthCommand, {
        AuthFlow: 'USER_PASSWORD_AUTH', AuthParameters: { USERNAME: email, PASSWORD: password },
      })).AuthenticationResult;
    }],
    ['wrong codes lock the account whatever new codes it asks for', async () => {
      for (let guess = 0; guess < 5; guess++) {
        await send(sdk.ForgotPasswordCommand, { Username: email });
        const code = await lastCode(email, 'resetPassword');
        await refusedWith(send(sdk.ConfirmForgotPasswordCommand, { Username: email, ConfirmationCode: wrong(code), Password: 'third-Password-3' }),
                          'CodeMismatchException');
      }
      await send(sdk.ForgotPasswordCommand, { Username: email });
      const code = await lastCode(email, 'resetPassword');
      await refusedWith(send(sdk.ConfirmForgotPasswordCommand, { Username: email, ConfirmationCode: code, Password: 'third-Password-3' }),
                        'LimitExceededException');
    }],
    ['global sign-out', async () => {
      assert.equal((await createProfile(tokens.IdToken)).status, 200);
      await sendWithToken(sdk.GlobalSignOutCommand, { AccessToken: tokens.AccessToken });
      assert.equal((await createProfile(tokens.IdToken)).status, 401);
      assert.equal((await createProfile(tokens.AccessToken)).status, 401);
      await refusedWith(sendWithToken(sdk.GetUserCommand, { AccessToken: tokens.AccessToken }),
                        'NotAuthorizedException');
      await refusedWith(send(sdk.InitiateAuthCommand, {
        AuthFlow: 'REFRESH_TOKEN_AUTH', AuthParameters: { REFRESH_TOKEN: tokens.RefreshToken },
      }), 'NotAuthorizedException');
    }],
    ['delete user', async () => {
      const fresh = (await send(sdk.InitiateAuthCommand, {
        AuthFlow: 'USER_PASSWORD_AUTH', AuthParameters: { USERNAME: email, PASSWORD: password },
      })).AuthenticationResult;
      await sendWithToken(sdk.DeleteUserCommand, { AccessToken: fresh.AccessToken });
      assert.equal((await createProfile(fresh.IdToken)).status, 401);
      await refusedWith(sendWithToken(sdk.GetUserCommand, { AccessToken: fresh.AccessToken }),
                        'UserNotFoundException');
      await refusedWith(send(sdk.InitiateAuthCommand, {
        AuthFlow: 'USER_PASSWORD_AUTH', AuthParameters: { USERNAME: email, PASSWORD: password },
      }), 'NotAuthorizedException');
    }],
    ['repeated wrong passwords lock sign-in', async () => {
      const other = 'locked.learner@example.com';
      await send(sdk.SignUpCommand, { Username: other, Password: password });
      await send(sdk.ConfirmSignUpCommand, { Username: other, ConfirmationCode: await lastCode(other, 'signUp') });
      for (let guess = 0; guess < 5; guess++) {
        await refusedWith(send(sdk.InitiateAuthCommand, {
          AuthFlow: 'USER_PASSWORD_AUTH', AuthParameters: { USERNAME: other, PASSWORD: `guess-${guess}` },
        }), 'NotAuthorizedException');
      }
      const locked = await refusedWith(send(sdk.InitiateAuthCommand, {
        AuthFlow: 'USER_PASSWORD_AUTH', AuthParameters: { USERNAME: other, PASSWORD: password },
      }), 'NotAuthorizedException');
      assert.equal(locked.message, 'Password attempts exceeded');
    }],
    ['an unknown client is refused', async () => {
      await refusedWith(pool.send(new sdk.SignUpCommand({ ClientId: 'nope', Username: 'x@example.com', Password: password })),
                        'ResourceNotFoundException');
    }],
  ]);
  await cloud.stop();
  process.exit(ok ? 0 : 1);
}

main().catch((error) => { console.error(error); process.exit(1); });
