import { messagesReducer, noMessages } from './screen-context';

describe('the screen messages', () => {
  it('clearing keeps the status only when asked', () => {
    let state = messagesReducer(noMessages, { type: 'statusShown', status: 's' });
    state = messagesReducer(state, { type: 'failed', error: 'e' });
    expect(messagesReducer(state, { type: 'messagesCleared', keepStatus: true })).toMatchObject({ status: 's', error: '' });
    expect(messagesReducer(state, { type: 'messagesCleared' })).toMatchObject({ status: '', error: '' });
  });
});
