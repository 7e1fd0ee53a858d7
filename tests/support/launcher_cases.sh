# SPDX-License-Identifier: MIT
# The launchers' table of cases (launcher_cases.txt), read the same way for
# the Linux command and for tavolin2.exe, and what a run is held against.
# Sourced by the test scripts, which define pass and fail.
#   each_launcher_case FUNCTION  calls FUNCTION once a case, with case_screen,
#                                case_env and case_args (arrays), case_status,
#                                case_output and case_starts set
#   check_launcher_case LABEL STATUS OUTPUT STARTS
#                                the run's exit status, first line printed and
#                                TAVOLIN2_SCREEN the stand-in intro found
launcher_cases=$(dirname "${BASH_SOURCE[0]}")/launcher_cases.txt
# The stand-in intro's exit status, which the launchers pass on.
intro_status=5

each_launcher_case()
{
    local line rest words word
    while IFS= read -r line; do
        [[ $line == \#* || -z ${line//[[:space:]]/} ]] && continue
        # The output may hold " | " itself: the first three columns are cut
        # from the left, the last from the right.
        case_screen=$(xargs <<<"${line%%|*}") rest=${line#*|}
        words=${rest%%|*} rest=${rest#*|}
        case_status=$(xargs <<<"${rest%%|*}") rest=${rest#*|}
        case_starts=$(xargs <<<"${rest##*|}") rest=${rest%|*}
        case_output=$(sed 's/^ *//; s/ *$//' <<<"$rest")
        case_output=${case_output//VERSION/$TAVOLIN_VERSION}
        [[ $case_status == intro ]] && case_status=$intro_status
        eval "words=($words)"
        case_env=() case_args=()
        for word in "${words[@]}"; do
            if [[ ${#case_args[@]} == 0 && $word =~ ^[A-Z0-9_]+= ]]; then
                case_env+=("$word")
            else
                case_args+=("$word")
            fi
        done
        "$1"
    done <"$launcher_cases"
}

check_launcher_case()
{
    local label=$1 status=$2 output=$3 starts=$4 problems=()
    [[ $status == "$case_status" ]] || problems+=("status $status, want $case_status")
    [[ $output == "$case_output" ]] || problems+=("printed '$output', want '$case_output'")
    [[ $starts == "$case_starts" ]] || problems+=("started with '$starts', want '$case_starts'")
    if ((${#problems[@]} == 0)); then
        pass "$label"
    else
        fail "$label: $(printf '%s; ' "${problems[@]}")"
    fi
}
