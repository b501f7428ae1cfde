# fish completion for calvix; tests/cli checks that it offers every command and option, and no other.
set -l commands providers config categories search show download vote comments comment me cache privatedata install installed updates update uninstall open

complete -c calvix -f
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -l provider-file -r -F -d 'Read the servers from this provider file'
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -l provider -x -d 'Use this server'
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -l user -x -d 'Log in as NAME'
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -l password-file -r -F -d 'Read the password from FILE'
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -l timeout -x -d 'Give up on a silent server after SECONDS'
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -l cacert -r -F -d 'Trust the certificate authorities in FILE'
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -l no-cache -d 'Neither read nor store cached replies'
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -l offline -d 'Answer from the cache only'
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -l json -d 'Print one JSON document'
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -l verbose -d "Show the library's messages"
complete -c calvix -s h -l help -d 'Show help'
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -l version -d 'Show the version'

complete -c calvix -n "not __fish_seen_subcommand_from $commands" -a providers -d 'List the servers the provider files announce'
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -a config -d "Show the server's configuration"
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -a categories -d 'List the content categories'
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -a search -d 'Search content items'
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -a show -d 'Show every field of a content item'
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -a download -d 'Download a file of a content item'
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -a vote -d 'Rate a content item from 0 to 100'
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -a comments -d 'Show the comments on a content item'
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -a comment -d 'Comment on a content item'
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -a me -d 'Show the profile of the logged-in user'
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -a cache -d 'Empty the cache of server replies'
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -a privatedata -d 'Read or store a value kept for the logged-in user'
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -a install -d "Install a content item where the desktop looks for its kind"
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -a installed -d 'List the installed items'
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -a updates -d 'List the updates of the installed items'
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -a update -d 'Install the updates of installed items'
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -a uninstall -d 'Remove installed items'
complete -c calvix -n "not __fish_seen_subcommand_from $commands" -a open -d 'Install from an ocs://install link of a web store'

complete -c calvix -n "__fish_seen_subcommand_from search" -l category -x -d 'Only items in this category'
complete -c calvix -n "__fish_seen_subcommand_from search" -l user -x -d 'Only items published by NAME'
complete -c calvix -n "__fish_seen_subcommand_from search" -l sort -x -a 'new alpha high down' -d 'Sort order'
complete -c calvix -n "__fish_seen_subcommand_from search comments" -l page -x -d 'Page to show'
complete -c calvix -n "__fish_seen_subcommand_from search comments" -l pagesize -x -d 'Items per page'
complete -c calvix -n "__fish_seen_subcommand_from download" -l item -x -d 'Which download of the item'
complete -c calvix -n "__fish_seen_subcommand_from download" -s o -l output -r -F -d 'Write to FILE'
complete -c calvix -n "__fish_seen_subcommand_from download" -l force -d 'Replace a file that exists'
complete -c calvix -n "__fish_seen_subcommand_from install" -l item -x -d 'Which download of the item'
complete -c calvix -n "__fish_seen_subcommand_from install open" -l to -r -a '(__fish_complete_directories)' -d 'Install into DIR'
complete -c calvix -n "__fish_seen_subcommand_from update" -l all -d 'Update every installed item'
complete -c calvix -n "__fish_seen_subcommand_from cache" -a clear -d 'Remove every cached reply'
complete -c calvix -n "__fish_seen_subcommand_from privatedata" -a 'get set'
