// SPDX-License-Identifier: MIT
/* The browser's audio driver for SDL 1.2, in the slot of the dummy driver.
 *
 * A page has no audio thread to give SDL, so the driver reports that it
 * needs none, and Web Audio pulls instead: a ScriptProcessorNode asks for
 * one buffer of the device's sample count at a time, and web_audio_fill runs
 * SDL's callback into the mixing buffer exactly as SDL's own audio thread
 * would (silence first, then the callback, then any format conversion).
 * The AudioContext runs at the asked rate, so no resampling happens here;
 * the 16-bit samples become floats and nothing else changes. Browsers start
 * sound only in answer to a click, a tap or a key, and some only for a
 * context made or resumed within that event's handler: a page hands such a
 * context over as Module.audioContext, and the driver plays through it when
 * it runs at the asked rate (making one of its own otherwise). Closing the
 * device closes the context either way. Module.onAudio, when a page sets it,
 * sees every buffer, with the audio clock's time at which that buffer
 * plays. */
#include "SDL_config.h"

#include "SDL_audio.h"
#include "audio/SDL_audio_c.h"
#include "audio/SDL_audiomem.h"

#include "audio/SDL_sysaudio.h"

#include <emscripten.h>

/* SDL names the device "_this" in its headers; drivers use "this". */
#undef _THIS
#define _THIS SDL_AudioDevice* this

EM_JS(int, web_audio_open, (int freq, int channels, int samples), {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context)
        return 0;
    var context = Module['audioContext'];
    Module['audioContext'] = null;
    if (!context || context.sampleRate != freq || context.state == 'closed') {
        if (context && context.state != 'closed')
            context.close();
        try {
            context = new Context({sampleRate : freq});
        } catch (e) {
            return 0;
        }
    }
    /* A buffer size other than a power of two from 256 to 16384 throws:
     * then the intro runs without sound. */
    var node;
    try {
        node = context.createScriptProcessor(samples, 0, channels);
        node.connect(context.destination);
    } catch (e) {
        context.close();
        return 0;
    }
    node.onaudioprocess = function(e)
    {
        var out = e.outputBuffer;
        var at = _web_audio_fill() >> 1;
        var stream = HEAP16.subarray(at, at + out.length * channels);
        for (var c = 0; c < channels; ++c) {
            var data = out.getChannelData(c);
            for (var i = 0; i < out.length; ++i)
                data[i] = stream[i * channels + c] / 32768;
        }
        if (Module['onAudio'])
            Module['onAudio'](stream, e.playbackTime);
    };
    /* Outside a viewer's event this may stay pending: the page resumes the
     * context at the next one. */
    var resumed = context.resume();
    if (resumed)
        resumed.catch(function(){});
    Module.webAudio = {context : context, node : node};
    return 1;
});

EM_JS(void, web_audio_close, (void), {
    var audio = Module.webAudio;
    if (!audio)
        return;
    audio.node.onaudioprocess = null;
    audio.node.disconnect();
    audio.context.close();
    Module.webAudio = null;
});

static SDL_AudioDevice* device_open;

struct SDL_PrivateAudioData {
    Uint8* mixbuf;
    const SDL_AudioSpec* opened; /* the device's own format record, as SDL filled it */
};

/* Called by the ScriptProcessorNode for every buffer it plays. */
EMSCRIPTEN_KEEPALIVE Uint8* web_audio_fill(void)
{
    SDL_AudioDevice* audio = device_open;
    const SDL_AudioSpec* format = audio->hidden->opened;
    Uint8* mixbuf = audio->hidden->mixbuf;
    Uint8* stream = audio->convert.needed ? audio->convert.buf : mixbuf;
    const int len = audio->convert.needed ? audio->convert.len : (int)format->size;
    const int silence = audio->convert.needed ? (audio->convert.src_format == AUDIO_U8 ? 0x80 : 0)
                                              : format->silence;

    SDL_memset(stream, silence, len);
    if (!audio->paused)
        format->callback(format->userdata, stream, len);
    if (audio->convert.needed) {
        SDL_ConvertAudio(&audio->convert);
        SDL_memcpy(mixbuf, audio->convert.buf, audio->convert.len_cvt);
    }
    return mixbuf;
}

/* Web Audio takes floats; 16-bit signed samples in the machine's order are
 * what we hand over, so any other format is converted by SDL. */
static int WEBAUD_OpenAudio(_THIS, SDL_AudioSpec* wanted)
{
    wanted->format = AUDIO_S16SYS;
    if (wanted->channels > 2)
        wanted->channels = 2;
    SDL_CalculateAudioSpec(wanted);
    this->hidden->mixbuf = SDL_AllocAudioMem(wanted->size);
    if (!this->hidden->mixbuf) {
        SDL_OutOfMemory();
        return -1;
    }
    /* SDL hands the driver the device's own record, which lives as long as
     * the device does. */
    this->hidden->opened = wanted;
    device_open = this;
    if (!web_audio_open(wanted->freq, wanted->channels, wanted->samples)) {
        SDL_SetError("Web Audio cannot be opened at %d Hz with buffers of %d samples", wanted->freq,
                     wanted->samples);
        device_open = NULL;
        /* SDL closes only a device that opened: the buffer goes here. */
        SDL_FreeAudioMem(this->hidden->mixbuf);
        this->hidden->mixbuf = NULL;
        return -1;
    }
    return 1; /* no audio thread */
}

static void WEBAUD_CloseAudio(_THIS)
{
    web_audio_close();
    device_open = NULL;
    SDL_FreeAudioMem(this->hidden->mixbuf);
    this->hidden->mixbuf = NULL;
}

static int WEBAUD_Available(void)
{
    return 1;
}

static void WEBAUD_DeleteDevice(SDL_AudioDevice* device)
{
    SDL_free(device->hidden);
    SDL_free(device);
}

static SDL_AudioDevice* WEBAUD_CreateDevice(int devindex)
{
    SDL_AudioDevice* device = SDL_calloc(1, sizeof *device);
    if (device)
        device->hidden = SDL_calloc(1, sizeof *device->hidden);
    if (!device || !device->hidden) {
        SDL_free(device);
        SDL_OutOfMemory();
        return NULL;
    }
    device->OpenAudio = WEBAUD_OpenAudio;
    device->CloseAudio = WEBAUD_CloseAudio;
    device->free = WEBAUD_DeleteDevice;
    return device;
}

AudioBootStrap DUMMYAUD_bootstrap = {"web", "SDL audio through Web Audio", WEBAUD_Available,
                                     WEBAUD_CreateDevice};
